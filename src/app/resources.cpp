/*
 * Loads application pictures from the resources folder on demand and caches each one by file name
 * in a static map; every accessor calls Load with its fixed name. A cached non-null picture is
 * returned at once, a null slot is tried again, and ClearCacheForTesting empties the map.
 */
#include "app/resources.h"

#include "framework/folderitem.h"
#include "framework/nilobject.h"

#include <map>

namespace Resources {

namespace {

std::map<QString, fw::PicturePtr>& Cache()
{
    static std::map<QString, fw::PicturePtr> cache;
    return cache;
}

fw::PicturePtr Load(const QString& fileName)
{
    // operator[] inserts an empty slot on the first lookup, so a failed load leaves a null entry
    // that the check below treats as not yet loaded.
    fw::PicturePtr& slot = Cache()[fileName];
    if (slot)
        return slot;
    const fw::FolderItemPtr folder = fw::ResourcesFolder();
    // A missing resources location, or one that is not a folder, returns null and leaves the slot
    // empty; a null child item throws instead.
    if (!folder || !folder->Directory())
        return nullptr;
    const fw::FolderItemPtr file = folder->Child(fileName);
    if (!file)
        throw fw::NilObjectException();
    // Whatever OpenAsPicture returns is stored, null included, so a file that fails to open is
    // tried again on the next call.
    slot = file->OpenAsPicture();
    return slot;
}

} // namespace

QString ControleurVFileName()
{
    return QString::fromUtf8("Contro\xcc\x82leurV.png");
}

fw::PicturePtr Logo_made_Quarnel() { return Load(QStringLiteral("Logo_made_Quarnel.png")); }
fw::PicturePtr IconeApplication() { return Load(QStringLiteral("IconeApplication.png")); }
fw::PicturePtr IconeApplicationMasque() { return Load(QStringLiteral("IconeApplicationMasque.png")); }
fw::PicturePtr ControleurV() { return Load(ControleurVFileName()); }
fw::PicturePtr BoutonRotationGauche() { return Load(QStringLiteral("BoutonRotationGauche.png")); }
fw::PicturePtr BoutonRotationDroite() { return Load(QStringLiteral("BoutonRotationDroite.png")); }
fw::PicturePtr BoutonFlipAxeH() { return Load(QStringLiteral("BoutonFlipAxeH.png")); }
fw::PicturePtr BoutonFlipAxeV() { return Load(QStringLiteral("BoutonFlipAxeV.png")); }
fw::PicturePtr Fond_Bouton_Bleu_MasqueOn() { return Load(QStringLiteral("Fond_Bouton_Bleu_MasqueOn.png")); }
fw::PicturePtr Fond_Bouton_Bleu_MasqueOff() { return Load(QStringLiteral("Fond_Bouton_Bleu_MasqueOff.png")); }
fw::PicturePtr BoutonOK() { return Load(QStringLiteral("BoutonOK.png")); }
fw::PicturePtr BoutonCancel() { return Load(QStringLiteral("BoutonCancel.png")); }
fw::PicturePtr BoutonWeb() { return Load(QStringLiteral("BoutonWeb.png")); }

void ClearCacheForTesting()
{
    Cache().clear();
}

} // namespace Resources
