#pragma once

// The picture kit: scaling, quarter turns, mirrors and file icons. Each
// operation returns a new picture and leaves its source unchanged; a source's
// mask is carried over, transformed the same way.

#include "framework/picture.h"

#include <QByteArray>
#include <QMimeType>
#include <QString>

#include <optional>

namespace fw {
class FolderItem;
}

namespace pictkit {

// Exactly width x height, smooth when antialias; nullptr when a side is below 1.
// yieldTicks is accepted for callers' sake; one scaling never runs long enough
// to need a yield.
fw::PicturePtr Scale(const fw::Picture& source, int width, int height, bool antialias, int yieldTicks);

// A quarter turn to the left (counter-clockwise): W x H becomes H x W and the
// top-left corner goes to the bottom-left.
fw::PicturePtr Rotate90(const fw::Picture& source);
// A quarter turn to the right (clockwise): the top-left corner goes to the top-right.
fw::PicturePtr Rotate270(const fw::Picture& source);
// Top and bottom swap.
fw::PicturePtr VMirror(const fw::Picture& source);
// Left and right swap.
fw::PicturePtr HMirror(const fw::Picture& source);

// The item's icon from the desktop's icon theme (a drawn stand-in on a machine
// without one), width x width pixels; nullptr for a width below 1. Folders get
// the folder icon, executable files the executable icon, other files the icon
// of their type. Event thread only (the theme is read through QIcon). Cached per file type and width: callers get a
// picture of their own each time.
fw::PicturePtr IconImage(const fw::FolderItem& item, int width);
// Its mask: white where the icon is transparent, black where it is opaque.
fw::PicturePtr IconMask(const fw::FolderItem& item, int width);

// The same by native path (the bytes of the file name as the file system holds
// them); what IconImage/IconMask use.
fw::PicturePtr IconImageForPath(const QByteArray& nativePath, int width);
fw::PicturePtr IconMaskForPath(const QByteArray& nativePath, int width);

// The same for an item already looked at: `mode` is its stat mode with links
// followed (none when nothing is there), `name` its name.
fw::PicturePtr IconImageForMode(std::optional<unsigned> mode, const QString& name, int width);
fw::PicturePtr IconMaskForMode(std::optional<unsigned> mode, const QString& name, int width);

// The type that a file's name alone gives in the desktop's MIME database
// (application/octet-stream when no pattern matches). The answer found for an
// ending serves every later name with that ending; names that a whole-name
// pattern (such as "Makefile") may match are looked up each time.
QMimeType MimeTypeForFileName(const QString& name);
// The database asked directly, every time.
QMimeType MimeTypeForFileNameUncached(const QString& name);

} // namespace pictkit
