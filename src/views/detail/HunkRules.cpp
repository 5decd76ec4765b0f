/*
 * Cuts the shown diff text of one working change into sections, one per git side, and each section
 * into hunks that can be acted on separately. sections() builds that structure, target() maps a
 * cursor or selection onto it, and allows() and count() answer questions about the result. The
 * functions keep no state between calls and share one coordinate, the 0-based line index of the
 * shown text. Lines, sections and targets passed together must therefore stem from the same text.
 */
#include "HunkRules.h"

#include "model/DiffText.h"
#include "platform/Localization.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace velmara::HunkRules {

namespace {

// Gives the free functions here a tr() with the translation context "HunkRules".
struct Text {
    Q_DECLARE_TR_FUNCTIONS(HunkRules)
};

// The line counts of "@@ -a,b +c,d @@"; a count left out is one.
bool hunkCounts(QStringView line, int &oldCount, int &newCount)
{
    static const QRegularExpression header(QStringLiteral(R"(^@@ -\d+(?:,(\d+))? \+\d+(?:,(\d+))? @@)"));
    const QRegularExpressionMatch m = header.match(line);
    if (!m.hasMatch())
        return false;
    // An omitted group has length 0 and counts as 1, while a written 0 is kept: "@@ -10 +10,3 @@"
    // gives 1 and 3, "@@ -0,0 +1,5 @@" gives 0 and 5.
    oldCount = m.capturedLength(1) > 0 ? m.captured(1).toInt() : 1;
    newCount = m.capturedLength(2) > 0 ? m.captured(2).toInt() : 1;
    return true;
}

// Why git's header of one file's diff leaves it whole, or empty.
QString headerReason(const QStringList &lines, int first, int end)
{
    // The first matching line decides. A new binary file has "new file mode" before its "Binary
    // files" line and so is reported as new. The caller passes header lines only, so file content
    // cannot match.
    for (int i = first; i < end; ++i) {
        const QString &line = lines.at(i);
        if (line.startsWith(u"Binary files ") || line.startsWith(u"GIT binary patch"))
            return Text::tr("바이너리 파일");
        if (line.startsWith(u"new file mode"))
            return Text::tr("새 파일");
        if (line.startsWith(u"deleted file mode"))
            return Text::tr("지운 파일");
        if (line.startsWith(u"rename from") || line.startsWith(u"copy from"))
            return Text::tr("이름이 바뀐 파일");
        // 160000 is the mode git gives a submodule entry.
        if ((line.startsWith(u"index ") || line.contains(u" mode ")) && line.endsWith(u" 160000"))
            return Text::tr("서브모듈");
    }
    return {};
}

// The reason is put into a fixed sentence, so callers pass a noun phrase.
QString wholeFileSentence(const QString &what)
{
    return withParticles(Text::tr("%1은(는) 헝크나 줄로 나눌 수 없어 파일 전체로만 스테이징할 수 있습니다").arg(what));
}

// One side's lines [first, end) of the shown text, cut into hunks.
Section sectionOf(Side side, const QStringList &lines, int first, int end, int shownLines)
{
    Section section;
    section.side = side;
    section.first = first;
    section.last = end - 1;
    int diffs = 0;
    // `end` stands for no hunk found, which also makes headerReason() scan the whole section in
    // that case.
    int firstHunk = end;
    for (int i = first; i < end; ++i) {
        // File content inside a hunk carries a one-character prefix, so it cannot be taken for a
        // diff header.
        if (lines.at(i).startsWith(u"diff --git "))
            ++diffs;
        if (firstHunk == end && lines.at(i).startsWith(u"@@"))
            firstHunk = i;
    }
    QString reason = headerReason(lines, first, firstHunk);
    if (reason.isEmpty() && diffs > 1)
        reason = Text::tr("종류가 바뀐 파일");
    // A diff with neither a hunk nor any other reason changes just the mode.
    if (reason.isEmpty() && firstHunk == end)
        reason = Text::tr("모드만 바뀐 파일");
    if (!reason.isEmpty()) {
        section.wholeFileOnly = wholeFileSentence(reason);
        return section;
    }
    const int shownEnd = std::min(end, shownLines);
    int i = firstHunk;
    while (i < shownEnd) {
        int oldLeft = 0;
        int newLeft = 0;
        if (!hunkCounts(lines.at(i), oldLeft, newLeft)) {
            ++i;
            continue;
        }
        const int header = i++;
        while (i < shownEnd && (oldLeft > 0 || newLeft > 0)) {
            // A wholly empty line counts as an empty context line whose leading space is gone.
            const QChar kind = lines.at(i).isEmpty() ? u' ' : lines.at(i).at(0);
            if (kind == u' ') {
                --oldLeft;
                --newLeft;
            } else if (kind == u'-') {
                --oldLeft;
            } else if (kind == u'+') {
                --newLeft;
            } else if (kind != u'\\') {
                break;
            }
            ++i;
        }
        // A marker after the last counted line still belongs to this hunk.
        while (i < shownEnd && lines.at(i).startsWith(u'\\'))
            ++i;
        // Counted out exactly, and not running into lines past what is shown.
        if (oldLeft == 0 && newLeft == 0 && !(i == shownEnd && shownEnd < end && lines.at(i).startsWith(u'\\')))
            section.hunks.append({header, i - 1});
    }
    return section;
}

} // namespace

// Drops the empty piece after a final newline, and no more than one: "a\nb\n" gives 2 lines,
// "a\n\n" gives "a" and an empty line, and empty text gives none.
QStringList splitLines(const QString &text)
{
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Follows the same rule as the text version, so a line index means the same line in both.
QList<QByteArray> splitLines(const QByteArray &bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString wholeFileReason(const WorkingChange &change)
{
    // A conflict is tested first and takes precedence over the status letters.
    if (change.unmerged)
        return wholeFileSentence(Text::tr("충돌 중인 파일"));
    if (change.indexStatus == u'?')
        return wholeFileSentence(Text::tr("추적하지 않는 파일"));
    return {};
}

QList<Section> sections(const WorkingChange &change, const QString &text, int shownLines)
{
    if (!wholeFileReason(change).isEmpty())
        return {};
    const QStringList lines = splitLines(text);
    const int count = int(lines.size());
    QList<int> marks;
    for (int i = 0; i < count; ++i) {
        if (lines.at(i).startsWith(DiffText::sectionMark))
            marks.append(i);
    }
    QList<Section> found;
    auto add = [&](Side side, int first, int end) {
        if (first < end && first < shownLines)
            found.append(sectionOf(side, lines, first, end, shownLines));
    };
    if (marks.size() == 2) {
        // The file partly staged: its staged part first, then the rest.
        add(Side::Staged, marks.at(0) + 1, marks.at(1));
        add(Side::Unstaged, marks.at(1) + 1, count);
    } else if (marks.isEmpty() && change.indexStatus == u' ') {
        // Without marks the text holds one side, and the blank status letter tells which: nothing
        // in the index means unstaged, nothing in the working tree means staged. Other
        // combinations yield no section.
        add(Side::Unstaged, 0, count);
    } else if (marks.isEmpty() && change.worktreeStatus == u' ') {
        add(Side::Staged, 0, count);
    }
    return found;
}

Target target(const QList<Section> &sections, int anchorLine, int cursorLine, bool lines)
{
    for (qsizetype s = 0; s < sections.size(); ++s) {
        const Section &section = sections.at(s);
        if (cursorLine < section.first || cursorLine > section.last || !section.wholeFileOnly.isEmpty())
            continue;
        if (lines) {
            // A selection reaching into the other side takes only this side's lines.
            const int from = std::clamp(std::min(anchorLine, cursorLine), section.first, section.last);
            // In a section 41 to 89, an anchor on 30 and a cursor on 50 give 41 to 50.
            const int to = std::clamp(std::max(anchorLine, cursorLine), section.first, section.last);
            return {int(s), from, to};
        }
        for (const Hunk &hunk : section.hunks) {
            if (cursorLine >= hunk.header && cursorLine <= hunk.last)
                return {int(s), hunk.header, hunk.last};
        }
        // Sections do not overlap, so a cursor on this one's header lines, outside its hunks, has
        // no target elsewhere.
        return {};
    }
    return {};
}

bool allows(const Section &section, Action action)
{
    return section.side == Side::Staged ? action == Action::Unstage : action != Action::Unstage;
}

Count count(const QStringList &lines, const Section &section, const Target &target)
{
    Count c;
    for (const Hunk &hunk : section.hunks) {
        // Walks the overlap of hunk and target, without the "@@" line. Since just hunk lines are
        // visited, the "---" and "+++" file headers are never counted, even when the selection
        // covers them.
        for (int i = std::max(hunk.header + 1, target.from); i <= std::min(hunk.last, target.to); ++i) {
            if (lines.at(i).startsWith(u'+'))
                ++c.added;
            else if (lines.at(i).startsWith(u'-'))
                ++c.removed;
        }
    }
    return c;
}

} // namespace velmara::HunkRules
