#pragma once

// The modal dialogs the system asks of the platform, behind one small seam so
// tests can script the answers (see framework/testing.h: ScriptedDialogs).
// The default implementation uses Qt's standard dialogs.

#include "framework/color.h"

#include <QString>

#include <memory>
#include <optional>

namespace fw {

class DialogProvider {
public:
    virtual ~DialogProvider() = default;
    // A modal message with an OK button; returns when dismissed. Carriage
    // returns in the text are line breaks.
    virtual void MsgBox(const QString& text) = 0;
    // The colour picker, starting on `initial`; the chosen colour, or nothing
    // when the user cancels.
    virtual std::optional<Color> SelectColor(Color initial, const QString& prompt) = 0;
    // The folder chooser; the chosen folder's absolute path, or nothing when
    // the user cancels.
    virtual std::optional<QString> SelectFolder() = 0;
    // Opens a web address in the default browser.
    virtual void ShowURL(const QString& url) = 0;
};

// Qt's QMessageBox, QColorDialog, QFileDialog and QDesktopServices.
std::unique_ptr<DialogProvider> MakeQtDialogs();

// Installs a provider (nullptr restores the Qt one); returns the previous one.
std::unique_ptr<DialogProvider> SetDialogProvider(std::unique_ptr<DialogProvider> provider);
DialogProvider& Dialogs();

// The framework's calls, through the installed provider.
void MsgBox(const QString& text);
// True and `color` replaced by the choice when the user chose one; false and
// `color` unchanged when cancelled.
bool SelectColor(Color& color, const QString& prompt);
std::optional<QString> SelectFolder();
void ShowURL(const QString& url);

} // namespace fw
