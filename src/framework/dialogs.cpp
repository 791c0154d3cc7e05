#include "framework/dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QUrl>

namespace fw {
namespace {

class QtDialogs : public DialogProvider {
public:
    void MsgBox(const QString& text) override
    {
        QString shown = text;
        shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        // On the heap: its parent window may close while the box is up.
        QPointer<QMessageBox> box = new QMessageBox(QMessageBox::NoIcon, QApplication::applicationDisplayName(),
                                                    shown, QMessageBox::Ok, QApplication::activeWindow());
        box->setObjectName(QStringLiteral("MsgBox"));
        box->exec();
        delete box.data();
    }

    std::optional<Color> SelectColor(Color initial, const QString& prompt) override
    {
        const QColor chosen = QColorDialog::getColor(initial.toQColor(), QApplication::activeWindow(), prompt);
        if (!chosen.isValid())
            return std::nullopt;
        return Color::fromQColor(chosen);
    }

    std::optional<QString> SelectFolder() override
    {
        const QString path = QFileDialog::getExistingDirectory(QApplication::activeWindow());
        if (path.isEmpty())
            return std::nullopt;
        return path;
    }

    void ShowURL(const QString& url) override { QDesktopServices::openUrl(QUrl(url)); }
};

std::unique_ptr<DialogProvider>& current()
{
    static std::unique_ptr<DialogProvider> provider;
    return provider;
}

} // namespace

std::unique_ptr<DialogProvider> MakeQtDialogs()
{
    return std::make_unique<QtDialogs>();
}

std::unique_ptr<DialogProvider> SetDialogProvider(std::unique_ptr<DialogProvider> provider)
{
    std::unique_ptr<DialogProvider> previous = std::move(current());
    current() = std::move(provider);
    return previous;
}

DialogProvider& Dialogs()
{
    if (!current())
        current() = MakeQtDialogs();
    return *current();
}

void MsgBox(const QString& text)
{
    Dialogs().MsgBox(text);
}

bool SelectColor(Color& color, const QString& prompt)
{
    const std::optional<Color> chosen = Dialogs().SelectColor(color, prompt);
    if (!chosen)
        return false;
    color = *chosen;
    return true;
}

std::optional<QString> SelectFolder()
{
    return Dialogs().SelectFolder();
}

void ShowURL(const QString& url)
{
    Dialogs().ShowURL(url);
}

} // namespace fw
