#include "framework/keyorigin.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace fw {
namespace {

// Installed on the application: remembers, for each key, the window it last
// went down in and when it was last let go.
class KeyOriginFilter : public QObject {
public:
    // A repeat is flagged as such, or (X11 without detectable auto-repeat)
    // comes as a release and a press of the key at one same instant.
    bool IsRepeat(const QKeyEvent& key) const
    {
        if (key.isAutoRepeat())
            return true;
        if (key.type() == QEvent::KeyRelease || key.timestamp() == 0)
            return false;
        const auto it = releasedAt_.constFind(key.key());
        return it != releasedAt_.constEnd() && it.value() == key.timestamp();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        const auto& key = *static_cast<QKeyEvent*>(event);
        QWidget* window = widget->window();
        if (type == QEvent::KeyRelease)
            releasedAt_.insert(key.key(), key.timestamp());
        const bool repeat = IsRepeat(key);
        if (type == QEvent::KeyPress && !repeat) {
            origins_.insert(key.key(), window);
            return false;
        }
        const auto it = origins_.constFind(key.key());
        const bool foreign = it != origins_.constEnd() && it.value() != window;
        // A fresh press asks about shortcuts before it arrives: let it.
        if (!foreign || (type == QEvent::ShortcutOverride && !repeat))
            return false;
        // Accepted, a shortcut override keeps the shortcut from acting.
        event->accept();
        return true;
    }

private:
    QHash<int, QPointer<QWidget>> origins_;
    QHash<int, quint64> releasedAt_;
};

KeyOriginFilter& TheFilter()
{
    static KeyOriginFilter* filter = [] {
        auto* f = new KeyOriginFilter;
        f->setParent(qApp);
        qApp->installEventFilter(f);
        return f;
    }();
    return *filter;
}

} // namespace

void FollowKeyOrigins()
{
    TheFilter();
}

bool IsKeyRepeat(const QKeyEvent& event)
{
    return TheFilter().IsRepeat(event);
}

} // namespace fw
