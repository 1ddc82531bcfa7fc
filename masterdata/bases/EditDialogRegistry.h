#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

#include "framework/forms/FormContext.h"

class QWidget;

namespace lumora::masterdata {

class TfrmRootSet;

// The edit dialogs of the master data by class name ("TfrmGoodsEdit"): lists and pickers create
// the dialog their declaration names, with themselves as owner. A list whose dialog class is not
// registered keeps its add and edit buttons disabled.
class EditDialogRegistry {
public:
    using Factory = std::function<TfrmRootSet*(const forms::FormContext& context, QWidget* owner)>;

    void registerDialog(const QString& className, Factory factory);
    void unregisterDialog(const QString& className);
    bool has(const QString& className) const;
    // A new dialog owned by `owner`; null when the class is not registered.
    TfrmRootSet* create(const QString& className, const forms::FormContext& context, QWidget* owner) const;
    QStringList classNames() const;

private:
    QHash<QString, Factory> m_factories;
};

// The registry of the session: each subsystem registers the edit dialogs it builds at start, as it
// registers its windows.
EditDialogRegistry& SessionEditDialogs();

} // namespace lumora::masterdata
