/*
 * Finds the newest release in an update feed's XML and decides which of two version texts is
 * later. parse() reads the document once, front to back, gathering one item at a time, and keeps
 * an item only when compareVersions() puts it above the best so far, so the order of items in the
 * feed does not matter. compareVersions() cuts both texts with chunks() and settles them at the
 * first pair that differs. Callers look at the error text before the item: a document without an
 * rss element can come back with both.
 */
#include "Appcast.h"

#include <QCoreApplication>
#include <QXmlStreamReader>

namespace velmara::Appcast {

namespace {

// Gives the free functions here a tr() whose texts are looked up in the "UpdaterService"
// translation context.
struct AppcastText {
    Q_DECLARE_TR_FUNCTIONS(UpdaterService)
};

const QString sparkleNs = QStringLiteral("http://www.andymatuschak.org/xml-namespaces/sparkle");

// Chunks of digits, of letters, and separators.
QStringList chunks(const QString &version)
{
    // "1.0b12" becomes "1", "0", "b", "12". Separators only end a chunk and are not kept, so "1-0"
    // and "1..0" give the same list as "1.0", and a text of separators alone gives an empty one.
    QStringList parts;
    QString current;
    int kind = -1; // 0 digits, 1 letters
    for (QChar c : version) {
        const int k = c.isDigit() ? 0 : c.isLetter() ? 1 : 2;
        if (k == 2) {
            if (!current.isEmpty())
                parts.append(current);
            current.clear();
            kind = -1;
            continue;
        }
        if (k != kind && !current.isEmpty()) {
            parts.append(current);
            current.clear();
        }
        current += c;
        kind = k;
    }
    if (!current.isEmpty())
        parts.append(current);
    return parts;
}

bool isNumber(const QString &chunk)
{
    // A chunk holds one kind of character, so its first one tells for the whole.
    return !chunk.isEmpty() && chunk.front().isDigit();
}

} // namespace

int compareVersions(const QString &a, const QString &b)
{
    const QStringList x = chunks(a.trimmed());
    const QStringList y = chunks(b.trimmed());
    const qsizetype common = std::min(x.size(), y.size());
    for (qsizetype i = 0; i < common; ++i) {
        const QString &p = x.at(i);
        const QString &q = y.at(i);
        if (isNumber(p) && isNumber(q)) {
            // Long digit runs compare by length first, then digit by digit.
            QString pn = p, qn = q;
            // The last digit stays, so "007" becomes "7" and "000" becomes "0". The digits remain
            // text, so a run too long for an integer type cannot overflow.
            while (pn.size() > 1 && pn.front() == u'0')
                pn.remove(0, 1);
            while (qn.size() > 1 && qn.front() == u'0')
                qn.remove(0, 1);
            if (pn.size() != qn.size())
                return pn.size() < qn.size() ? -1 : 1;
            // Both have the same length here, so text order is number order; "10" against "9" was
            // already settled by length.
            if (const int c = pn.compare(qn))
                return c < 0 ? -1 : 1;
        } else if (isNumber(p) != isNumber(q)) {
            // "1.0.1" is past "1.0b1": a number outranks letters.
            return isNumber(p) ? 1 : -1;
        } else if (const int c = p.compare(q, Qt::CaseInsensitive)) {
            return c < 0 ? -1 : 1;
        }
    }
    // All shared chunks are equal from here on, so only extra chunks can decide.
    if (x.size() == y.size())
        return 0;
    // The longer one is later, unless what it adds is letters (a pre-release).
    const QStringList &longer = x.size() > y.size() ? x : y;
    // The answer if the extra chunk is a number: "1.0.1" against "1.0" gives 1, and "1.0.0" also
    // ranks above "1.0". With "1.0b2" against "1.0" the extra chunk is "b", and the sign turns to
    // -1.
    const int sign = x.size() > y.size() ? 1 : -1;
    return isNumber(longer.at(common)) ? sign : -sign;
}

Parsed parse(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    Parsed result;
    bool sawRss = false;
    // Set only between the start and end of an item element, so the channel's own title and link,
    // before or after the items, are passed over.
    std::optional<AppcastItem> item;
    QString shortVersion;
    QString elementVersion;
    QString enclosureVersion;
    QString enclosureShort;
    auto finishItem = [&] {
        if (!item)
            return;
        // The short version wins wherever it was written, as an element or on the enclosure; the
        // plain version is used only when both short ones are empty.
        QString version = !shortVersion.isEmpty() ? shortVersion
                          : !enclosureShort.isEmpty() ? enclosureShort
                          : !elementVersion.isEmpty() ? elementVersion
                                                       : enclosureVersion;
        item->version = version.trimmed();
        // Only web pages are ever offered to open: a feed cannot name a file or a script.
        for (QUrl *url : {&item->releaseNotes, &item->download}) {
            // A refused address is emptied, but the item still competes by its version.
            if (!url->isValid() || (url->scheme() != QStringLiteral("https") && url->scheme() != QStringLiteral("http")))
                *url = QUrl();
        }
        // An item without a version never counts. Of two equal versions the one read first stays,
        // since only a greater one replaces it.
        if (!item->version.isEmpty() && (!result.newest || compareVersions(item->version, result.newest->version) > 0))
            result.newest = item;
        item.reset();
    };
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const QStringView name = reader.name();
            const bool sparkle = reader.namespaceUri() == sparkleNs;
            if (name == u"rss") {
                sawRss = true;
            } else if (name == u"item" && !sparkle) {
                // A new item starts with nothing left over from the one before, or it could
                // inherit that one's version.
                item = AppcastItem{};
                shortVersion.clear();
                elementVersion.clear();
                enclosureVersion.clear();
                enclosureShort.clear();
            } else if (item && name == u"enclosure") {
                const QXmlStreamAttributes attrs = reader.attributes();
                item->download = QUrl(attrs.value(QStringLiteral("url")).toString().trimmed());
                enclosureVersion = attrs.value(sparkleNs, QStringLiteral("version")).toString();
                enclosureShort = attrs.value(sparkleNs, QStringLiteral("shortVersionString")).toString();
            } else if (item && sparkle && name == u"version") {
                // readElementText() also consumes the element's end tag. A child element inside
                // makes it raise a reader error, which ends the loop and fails the whole feed.
                elementVersion = reader.readElementText();
            } else if (item && sparkle && name == u"shortVersionString") {
                shortVersion = reader.readElementText();
            } else if (item && sparkle && name == u"releaseNotesLink") {
                // Replaces a link read earlier, while a link read later finds the field filled, so
                // the notes page wins in either order.
                item->releaseNotes = QUrl(reader.readElementText().trimmed());
            } else if (item && !sparkle && name == u"link" && item->releaseNotes.isEmpty()) {
                item->releaseNotes = QUrl(reader.readElementText().trimmed());
            } else if (item && !sparkle && name == u"title") {
                item->title = reader.readElementText().trimmed();
            }
        } else if (reader.isEndElement() && reader.name() == u"item" && reader.namespaceUri() != sparkleNs) {
            finishItem();
        }
    }
    // An error can come after good items, as in a feed cut off half-way; what was found up to
    // there is dropped too.
    if (reader.hasError()) {
        result.newest.reset();
        result.error = AppcastText::tr("업데이트 정보가 올바른 XML이 아닙니다 (%1행: %2)")
                           .arg(reader.lineNumber())
                           .arg(reader.errorString());
    } else if (!sawRss) {
        result.error = AppcastText::tr("업데이트 정보가 RSS 피드가 아닙니다");
    } else if (!result.newest) {
        result.error = AppcastText::tr("업데이트 정보에 버전이 있는 항목이 없습니다");
    }
    return result;
}

} // namespace velmara::Appcast
