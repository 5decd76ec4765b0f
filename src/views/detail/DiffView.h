#pragma once

#include "model/DiffText.h"

#include <QColor>
#include <QWidget>

class QLabel;
class QPalette;
class QPlainTextEdit;
class QStackedWidget;
class QVBoxLayout;

namespace velmara {

class DiffTextView;
class ElidedLabel;
class Settings;

// One diff: a title row, then the text line by line in a monospaced font,
// coloured by kind of line on bands as wide as the view. A diff past 4000
// lines is shown condensed (every hunk, the start of each run of lines and
// how many follow), with a bar offering the whole of it or the file in the
// editor. One text document, so all that is shown can be selected.
class DiffView : public QWidget
{
    Q_OBJECT
public:
    enum class LineKind { Header, Hunk, Added, Removed, Context, Section };

    explicit DiffView(Settings &settings, QWidget *parent = nullptr);
    ~DiffView() override;

    void setDiff(const DiffText &diff, const QString &title);
    // Whether 편집기에서 열기 is offered for a long diff (a file in the working tree).
    void setFileCanOpen(bool can);
    // The diff shown whole, past the condensed view (up to what was read).
    void showWhole();
    bool showsWhole() const { return m_whole; }
    // A row of actions between the title and the text.
    void setToolbar(QWidget *bar);
    // The lines a hunk action would take, marked; -1, -1 for none.
    void setMarkedLines(int first, int last);

    // First match wins: file headers before single "+" and "-".
    static LineKind kindOf(QStringView line);
    static QColor foreground(LineKind kind, const QPalette &palette);
    // Transparent for lines without a band.
    static QColor background(LineKind kind, const QPalette &palette);
    static QString omissionText(qint64 lines);
    static constexpr qsizetype maxLines = 4000;

    // What is shown, for tests and for the window's tests.
    QPlainTextEdit *textView() const;
    bool showsEmptyState() const;
    QString title() const;
    qint64 omittedLines() const { return m_omitted; }

Q_SIGNALS:
    // A new text is in the view (the cursor and the lines may have moved).
    void diffShown();
    // 편집기에서 열기 pressed on a long diff's bar.
    void openFileRequested();

private:
    void applyFont();
    void render(bool sameFile, int scroll, int line);

    Settings &m_settings;
    QVBoxLayout *m_column;
    QWidget *m_toolbar = nullptr;
    ElidedLabel *m_title;
    QStackedWidget *m_body;
    QLabel *m_empty;
    DiffTextView *m_text;
    qint64 m_omitted = 0;
    DiffText m_diff;
    bool m_whole = false;
    QWidget *m_longBar;
    QLabel *m_longSaid;
    QWidget *m_openFile;
};

} // namespace velmara
