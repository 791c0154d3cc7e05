#include "framework/dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QUrl>

namespace fw {
namespace {

// Qt sizes a message box by its text, leaving about as much room for the
// title as the text itself takes: a short message gave a box so narrow that
// the window manager's icon and buttons left the title a few letters. A
// spacer across the box's layout keeps it wide enough for the title in a
// bold face beside a frame's icon and four buttons.
void KeepRoomForTitle(QMessageBox& box)
{
    QFont bold = box.font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const int slot = metrics.height() + 8;
    const int wanted = metrics.horizontalAdvance(box.windowTitle()) + 5 * slot + 16;
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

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
        KeepRoomForTitle(*box);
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
