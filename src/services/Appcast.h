#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

namespace velmara {

// One release offered by an update feed (an RSS "appcast").
struct AppcastItem {
    QString version;      // the item's version (its short version when it has one)
    QString title;
    QUrl releaseNotes;    // the release notes page, else the item's link
    QUrl download;        // the enclosure's address
};

namespace Appcast {

// The newest item of the feed; an error text when the feed is not one.
struct Parsed {
    std::optional<AppcastItem> newest;
    QString error;
};
Parsed parse(const QByteArray &xml);

// Version order as release numbers go: numbers compare as numbers, letters
// as text, and "1.0b2" (a pre-release) comes before "1.0".
int compareVersions(const QString &a, const QString &b);

} // namespace Appcast

} // namespace velmara
