/*
 * Gives a folder item's icon or mask by handing its native path to the path-based lookups.
 */
#include "framework/folderitem.h"
#include "pictkit/pictkit.h"

namespace pictkit {

fw::PicturePtr IconImage(const fw::FolderItem& item, int width)
{
    return IconImageForPath(item.nativePath(), width);
}

fw::PicturePtr IconMask(const fw::FolderItem& item, int width)
{
    return IconMaskForPath(item.nativePath(), width);
}

} // namespace pictkit
