#pragma once

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>

class QObject;

namespace velmara::test {

// The desktop as the compositor (sway) holds it: every window with its
// title, owner, focus and attention flag, and where its content is.
struct SwayView {
    qint64 pid = 0;
    QString title;
    bool focused = false;
    bool urgent = false;
    QRect content;
};

QList<SwayView> swayViews();
int swaymsg(const QString &command);

// Keys as a person types them: through the compositor, from a virtual
// keyboard. A new keyboard's first key arrives before the window knows the
// keyboard, so a Shift goes first. `hold` keeps the keyboard that long
// after the last key: a popup closes when its keyboard goes away.
QProcess *typeKeys(const QStringList &keys, int hold = 0, QObject *owner = nullptr);

// What a client asked of the compositor and was told, read from the
// protocol log libwayland writes with WAYLAND_DEBUG=1.
class ProtocolLog
{
public:
    struct Activation {
        int line = 0;
        QString token;
        QString window; // the title of the window whose surface it names
    };
    struct Popup {
        int line = 0;
        QString parent; // the title of the window it was opened over
        QSize size;
        QRect anchor;
        QPoint offset;
        std::optional<QRect> configured;
        bool shown = false; // it was given a buffer
    };

    explicit ProtocolLog(QString path) : m_path(std::move(path)) {}

    int lineCount() const { return lines().size(); }

    QList<Activation> activations(int since = 0) const
    {
        read();
        QList<Activation> found;
        for (const Activation &a : m_activations)
            if (a.line >= since)
                found.append(a);
        return found;
    }
    QList<Popup> popups(int since = 0) const
    {
        read();
        QList<Popup> found;
        for (const Popup &p : m_popups)
            if (p.line >= since)
                found.append(p);
        return found;
    }
    QString tail(int count = 40) const { return lines().mid(std::max<qsizetype>(0, lines().size() - count)).join(u'\n'); }

private:
    QStringList lines() const;
    // Object ids are reused after a destroy: each line is read in the state
    // the lines before it left.
    void read() const;

    QString m_path;
    mutable QList<Activation> m_activations;
    mutable QList<Popup> m_popups;
};

} // namespace velmara::test
