#pragma once

#include <QDialog>

#include <functional>

#include "platform/report/ReportDesignModel.h"
#include "platform/report/ReportEngine.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFontComboBox;
class QDoubleSpinBox;
class QGraphicsScene;
class QGraphicsView;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QStackedWidget;

namespace lumora::report {

// The template designer: bands stacked down a page, objects placed and edited on them, fields of
// the window's data inserted from a list, a preview over that same data, and save. The selected
// object has grab points to resize it; the arrow keys move it (0.1 mm, with Shift 1 mm), Delete
// removes it, and Ctrl+Z / Ctrl+Y undo and redo every change. The editing lives in
// ReportDesignModel; this window shows it and passes the operator's actions on.
class ReportDesigner : public QDialog {
    Q_OBJECT
public:
    // Called with the template's bytes on save; returns false when the store refused them.
    using SaveHandler = std::function<bool(const QByteArray& bytes)>;

    ReportDesigner(ReportTemplate report, ReportInput data, const ReportEngine& engine, QWidget* parent = nullptr);

    void setSaveHandler(SaveHandler handler) { m_save = std::move(handler); }
    // Asked when the operator closes the designer (Esc, 关闭, the window's close button) while the
    // template has unsaved changes; false keeps it open. Without a question it closes.
    void setCloseQuestion(std::function<bool()> question) { m_closeQuestion = std::move(question); }
    const ReportTemplate& reportTemplate() const { return m_model.reportTemplate(); }
    const ReportDesignModel& model() const { return m_model; }
    bool isModified() const { return m_model.isModified(); }

    // Editing, as the tool bar, the field list and the property panel do it.
    int addBand(BandKind kind); // returns the band's index; bands keep their printing order
    int addObject(int band, ObjectKind kind);
    // A text object showing the field: on the data band for a line field, else on the title band.
    void insertField(const QString& field);
    void select(int band, int object);
    int selectedBand() const { return m_model.selectedBand(); }
    int selectedObject() const { return m_model.selectedObject(); }
    void removeSelected();
    void undo();
    void redo();
    void updateObject(int band, int object, const ReportObject& value);
    void setPage(const PageSetup& page);

    // The template laid out over the data the designer was opened with.
    PreparedReport preparePreview() const;

public Q_SLOTS:
    bool save();
    void showPreview();
    void reject() override;

Q_SIGNALS:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildUi();
    // Shows the model after a change: the scene, the selection and the property panels.
    void refresh();
    // Runs a change once the current mouse event is over, since the refresh replaces the scene
    // items that deliver it.
    void later(std::function<void()> change);
    void rebuildScene();
    void showSelection();
    void loadProperties();
    void applyProperties();
    void loadPage();
    void applyPage();
    void updateActions();
    double bandTop(int band) const;
    QRectF sceneRect(int band, const QRectF& mm) const;

    ReportDesignModel m_model;
    ReportInput m_data;
    const ReportEngine& m_engine;
    SaveHandler m_save;
    std::function<bool()> m_closeQuestion;
    bool m_loading = false;

    QAction* m_undo = nullptr;
    QAction* m_redo = nullptr;
    QGraphicsScene* m_scene = nullptr;
    QGraphicsView* m_view = nullptr;
    QListWidget* m_fields = nullptr;
    QStackedWidget* m_panels = nullptr;
    // object properties
    QLineEdit* m_text = nullptr;
    QDoubleSpinBox* m_x = nullptr;
    QDoubleSpinBox* m_y = nullptr;
    QDoubleSpinBox* m_w = nullptr;
    QDoubleSpinBox* m_h = nullptr;
    QFontComboBox* m_fontFamily = nullptr;
    QDoubleSpinBox* m_fontSize = nullptr;
    QCheckBox* m_bold = nullptr;
    QComboBox* m_align = nullptr;
    QCheckBox* m_frame = nullptr;
    QCheckBox* m_stretch = nullptr;
    QLineEdit* m_format = nullptr;
    QLineEdit* m_printWhen = nullptr;
    QComboBox* m_symbology = nullptr;
    // band properties
    QDoubleSpinBox* m_bandHeight = nullptr;
    QLineEdit* m_groupExpression = nullptr;
    QSpinBox* m_groupLevel = nullptr;
    QCheckBox* m_newPage = nullptr;
    // page properties
    QComboBox* m_paper = nullptr;
    QCheckBox* m_landscape = nullptr;
    QDoubleSpinBox* m_pageWidth = nullptr;
    QDoubleSpinBox* m_pageHeight = nullptr;
    QDoubleSpinBox* m_margin[4] = {};
    QSpinBox* m_columns = nullptr;
    QDoubleSpinBox* m_columnGap = nullptr;
};

} // namespace lumora::report
