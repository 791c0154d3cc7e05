/*
 * Routes a standard Edit item to the widget that has keyboard focus. It tries each editor kind in
 * turn: the one-line field, the read-only TextView, then the two multi-line kinds through one
 * shared template. It then calls that widget's own undo, cut, copy, paste, clear or select-all. An
 * unknown item name, no focus, or a focused widget of any other kind gives false.
 */
#include "framework/editmenu.h"

#include "framework/textview.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace fw {
namespace {

// The Edit menu's actions on a multi-line field; QPlainTextEdit and QTextEdit
// share these calls without sharing a base class that has them.
template <class TextWidget>
bool editTextAction(TextWidget& text, const QString& name)
{
    // Clear works through the widget's cursor and removes only the selection; with nothing
    // selected the text stays unchanged.
    if (name == QLatin1String("EditUndo")) text.undo();
    else if (name == QLatin1String("EditCut")) text.cut();
    else if (name == QLatin1String("EditCopy")) text.copy();
    else if (name == QLatin1String("EditPaste")) text.paste();
    else if (name == QLatin1String("EditClear")) text.textCursor().removeSelectedText();
    else if (name == QLatin1String("EditSelectAll")) text.selectAll();
    else return false;
    return true;
}

} // namespace

bool StandardEditAction(const QString& name)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return false;
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        // Clear maps to del(), which removes the selected text or, with none, the character to the
        // right of the cursor.
        if (name == QLatin1String("EditUndo")) line->undo();
        else if (name == QLatin1String("EditCut")) line->cut();
        else if (name == QLatin1String("EditCopy")) line->copy();
        else if (name == QLatin1String("EditPaste")) line->paste();
        else if (name == QLatin1String("EditClear")) line->del();
        else if (name == QLatin1String("EditSelectAll")) line->selectAll();
        else return false;
        return true;
    }
    if (auto* view = qobject_cast<TextView*>(focus)) {
        // Read-only: only Copy and Select All act.
        if (name == QLatin1String("EditCopy")) view->copy();
        else if (name == QLatin1String("EditSelectAll")) view->selectAll();
        else return false;
        return true;
    }
    // Any other focused widget, such as a button or a list, falls through to false.
    if (auto* text = qobject_cast<QPlainTextEdit*>(focus))
        return editTextAction(*text, name);
    if (auto* text = qobject_cast<QTextEdit*>(focus))
        return editTextAction(*text, name);
    return false;
}

} // namespace fw
