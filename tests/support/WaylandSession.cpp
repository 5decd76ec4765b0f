/*
 * Asks a running sway session about its windows, sends it commands and keys through command line
 * tools, and rebuilds from a client's protocol log which windows asked for activation and how
 * popups were placed. The swaymsg calls block until the tool ends or ten seconds pass, while
 * typing only starts a process and returns. The log is read again and replayed from its first line
 * at each query, so an answer reflects the file at that moment and line numbers stay usable as a
 * starting point.
 */
#include "WaylandSession.h"

#include <functional>

namespace velmara::test {

QList<SwayView> swayViews()
{
    QProcess tree;
    tree.start(QStringLiteral("swaymsg"), {QStringLiteral("-t"), QStringLiteral("get_tree"), QStringLiteral("-r")});
    tree.waitForFinished(10000);
    QList<SwayView> views;
    // Recursion goes through containers as well as windows; a node counts as a window once it has
    // a positive pid. The content position adds window_rect to rect because window_rect is
    // relative to its container: rect x 100 with an inner x of 2 gives 102.
    std::function<void(const QJsonObject &)> walk = [&](const QJsonObject &node) {
        if (node.contains(QStringLiteral("pid")) && node.value(QStringLiteral("pid")).toInteger() > 0) {
            const QJsonObject rect = node.value(QStringLiteral("rect")).toObject();
            const QJsonObject inner = node.value(QStringLiteral("window_rect")).toObject();
            views.append({node.value(QStringLiteral("pid")).toInteger(), node.value(QStringLiteral("name")).toString(),
                          node.value(QStringLiteral("focused")).toBool(), node.value(QStringLiteral("urgent")).toBool(),
                          QRect(rect.value(QStringLiteral("x")).toInt() + inner.value(QStringLiteral("x")).toInt(),
                                rect.value(QStringLiteral("y")).toInt() + inner.value(QStringLiteral("y")).toInt(),
                                inner.value(QStringLiteral("width")).toInt(), inner.value(QStringLiteral("height")).toInt())});
        }
        // Floating windows hang in an array of their own, so walking "nodes" alone would miss
        // them.
        for (const char *children : {"nodes", "floating_nodes"})
            for (const QJsonValue &child : node.value(QString::fromLatin1(children)).toArray())
                walk(child.toObject());
    };
    walk(QJsonDocument::fromJson(tree.readAllStandardOutput()).object());
    return views;
}

int swaymsg(const QString &command)
{
    QProcess run;
    run.start(QStringLiteral("swaymsg"), {command});
    run.waitForFinished(10000);
    return run.exitCode();
}

QProcess *typeKeys(const QStringList &keys, int hold, QObject *owner)
{
    // The process is still running on return, so the caller waits for it. With a null owner the
    // caller also has to delete it.
    auto *wtype = new QProcess(owner);
    QStringList arguments{QStringLiteral("-s"), QStringLiteral("300"), QStringLiteral("-k"), QStringLiteral("Shift_L"),
                          QStringLiteral("-d"), QStringLiteral("40")};
    arguments += keys;
    if (hold > 0)
        arguments += {QStringLiteral("-s"), QString::number(hold)};
    wtype->start(QStringLiteral("wtype"), arguments);
    return wtype;
}

QStringList ProtocolLog::lines() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n');
}

void ProtocolLog::read() const
{
    // The replay starts over from the first line, so results kept from an earlier query would
    // appear twice.
    m_activations.clear();
    m_popups.clear();
    QMap<QString, QString> surfaceOfShell, shellOfToplevel, titleOfSurface, shellOfPopup;
    QMap<QString, Popup> positioners;
    QMap<QString, int> popupOfSurface;
    static const QRegularExpression shell(QStringLiteral(R"re(get_xdg_surface\(new id xdg_surface@(\d+), wl_surface@(\d+)\))re"));
    static const QRegularExpression toplevel(QStringLiteral(R"re(xdg_surface@(\d+)\.get_toplevel\(new id xdg_toplevel@(\d+)\))re"));
    static const QRegularExpression title(QStringLiteral(R"re(xdg_toplevel@(\d+)\.set_title\("(.*)"\))re"));
    static const QRegularExpression activate(QStringLiteral(R"re(-> xdg_activation_v1@\d+\.activate\("([^"]*)", wl_surface@(\d+)\))re"));
    static const QRegularExpression positioner(QStringLiteral(R"re(-> xdg_positioner@(\d+)\.set_(size|anchor_rect|offset)\(([-\d, ]+)\))re"));
    static const QRegularExpression popup(
        QStringLiteral(R"re(xdg_surface@(\d+)\.get_popup\(new id xdg_popup@(\d+), xdg_surface@(\d+), xdg_positioner@(\d+)\))re"));
    // The bracket directly before the object name matches a line without the "->" arrow, that is,
    // an event from the compositor and not a request of the client.
    static const QRegularExpression configure(QStringLiteral(R"re(\] xdg_popup@(\d+)\.configure\(([-\d, ]+)\))re"));
    static const QRegularExpression attach(QStringLiteral(R"re(-> wl_surface@(\d+)\.attach\(wl_buffer@)re"));
    QMap<QString, int> popupIndex;
    const QStringList all = lines();
    for (int i = 0; i < all.size(); ++i) {
        const QString &l = all.at(i);
        auto numbers = [](const QString &list) {
            QList<int> out;
            for (const QString &n : list.split(u','))
                out.append(n.trimmed().toInt());
            return out;
        };
        if (auto m = shell.match(l); m.hasMatch()) {
            surfaceOfShell[m.captured(1)] = m.captured(2);
        } else if (auto m = toplevel.match(l); m.hasMatch()) {
            shellOfToplevel[m.captured(2)] = m.captured(1);
        } else if (auto m = title.match(l); m.hasMatch()) {
            // The title request names only the toplevel, so its surface is found in two steps:
            // toplevel to xdg_surface, then xdg_surface to wl_surface. Later lines name the
            // wl_surface.
            titleOfSurface[surfaceOfShell.value(shellOfToplevel.value(m.captured(1)))] = m.captured(2);
        } else if (auto m = activate.match(l); m.hasMatch()) {
            m_activations.append({i, m.captured(1), titleOfSurface.value(m.captured(2))});
        } else if (auto m = positioner.match(l); m.hasMatch()) {
            const QList<int> n = numbers(m.captured(3));
            Popup &p = positioners[m.captured(1)];
            if (m.captured(2) == QStringLiteral("size") && n.size() == 2)
                p.size = QSize(n[0], n[1]);
            else if (m.captured(2) == QStringLiteral("anchor_rect") && n.size() == 4)
                p.anchor = QRect(n[0], n[1], n[2], n[3]);
            else if (n.size() == 2)
                p.offset = QPoint(n[0], n[1]);
        } else if (auto m = popup.match(l); m.hasMatch()) {
            // Taking the positioner out means a later one with the same id starts from empty
            // values, not from this popup's size and anchor.
            Popup p = positioners.take(m.captured(4));
            p.line = i;
            p.parent = titleOfSurface.value(surfaceOfShell.value(m.captured(3)));
            popupIndex[m.captured(2)] = int(m_popups.size());
            popupOfSurface[surfaceOfShell.value(m.captured(1))] = int(m_popups.size());
            m_popups.append(p);
        } else if (auto m = configure.match(l); m.hasMatch()) {
            const QList<int> n = numbers(m.captured(2));
            // A popup configured more than once keeps the last rectangle.
            if (popupIndex.contains(m.captured(1)) && n.size() == 4)
                m_popups[popupIndex.value(m.captured(1))].configured = QRect(n[0], n[1], n[2], n[3]);
        } else if (auto m = attach.match(l); m.hasMatch()) {
            // Taken at the first buffer, so an attach to a later surface that reuses the id is not
            // credited to this popup. An attach of no buffer does not match the pattern.
            if (popupOfSurface.contains(m.captured(1)))
                m_popups[popupOfSurface.take(m.captured(1))].shown = true;
        }
    }
}


} // namespace velmara::test
