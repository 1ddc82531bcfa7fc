/*
 * Registers the factory that builds the goods dialog, working out its picture cache and barcode
 * library each time a dialog is opened.
 */
#include "masterdata/goods/RegisterGoodsDialogs.h"

#include <QDir>

#include "masterdata/bases/EditDialogRegistry.h"
#include "masterdata/goods/GoodsEdit.h"

namespace lumora::masterdata {

void RegisterGoodsDialogs(const windows::SessionServices& services)
{
    RegisterGoodsDialogs(services, SessionEditDialogs());
}

void RegisterGoodsDialogs(const windows::SessionServices& services, EditDialogRegistry& dialogs)
{
    // The factory keeps a reference to services, which must therefore outlive the registry entry.
    // The account set's name comes from the context of the opening window.
    dialogs.registerDialog(QStringLiteral("TfrmGoodsEdit"), [&services](const forms::FormContext& context, QWidget* owner) {
        GoodsEditFiles files;
        files.pictures = PictureCache{services.pictureCacheFolder, services.configIniPath, context.AccountOptions.DBName};
        // QDir takes an empty path as the current directory, so the library path stays empty
        // instead, which turns the look-up off.
        if (!services.installedDataFolder.isEmpty())
            files.barcodeLibrary = QDir(services.installedDataFolder).filePath(QStringLiteral("sysgoods.dat"));
        return new TfrmGoodsEdit(context, std::move(files), owner);
    });
}

} // namespace lumora::masterdata
