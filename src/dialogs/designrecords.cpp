/*
 * Builds the design-record entries that every dialog control shares, so each dialog only appends
 * the entries that belong to its own control type.
 */
#include "dialogs/designrecords.h"

namespace design {

fw::RecordBuilder ControlRecord(const char* className, const QString& name, Bounds b, Locks l, int tabIndex,
                                const QString& panel, int page)
{
    // Every control gets Index kNoControlArray, Visible, Enabled and AutoDeactivate true, and an
    // empty HelpTag; only class, name, position, locks, tab order and parent vary.
    fw::RecordBuilder r{QByteArray(className)};
    r.Str("Name", name).Int("Index", kNoControlArray)
        .Int("Left", b.left).Int("Top", b.top).Int("Width", b.width).Int("Height", b.height)
        .Bool("LockLeft", l.left).Bool("LockTop", l.top).Bool("LockRight", l.right).Bool("LockBottom", l.bottom)
        .Int("TabPanelIndex", page).Bool("Visible", true).Str("HelpTag", QString()).Bool("AutoDeactivate", true)
        .Bool("Enabled", true).Str("InitialParent", panel).Int("TabIndex", tabIndex);
    return r;
}

fw::RecordBuilder& WithText(fw::RecordBuilder& r, int textSize, bool bold, bool italic)
{
    return r.Str("TextFont", QStringLiteral("System")).Int("TextSize", textSize).Bool("Bold", bold)
        .Bool("Italic", italic).Bool("Underline", false);
}

} // namespace design
