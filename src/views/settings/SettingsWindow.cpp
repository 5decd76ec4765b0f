/*
 * Builds one scrolling page of settings controls and keeps it in step with the values behind them.
 * A user's change goes from the control's signal to Settings, or to the store, updater or desktop
 * service that holds the value. Changes come back as Settings::valueChanged, or as a signal from
 * the store, updater or power service, into reflect(), which redraws the controls for one key. The
 * constructor needs its order: controls first, then the valueChanged connection and reflectAll(),
 * then the saved geometry, then the wheel filters. Moves and resizes of the visible window are
 * written back to Settings, and the next window built starts from them.
 */
#include "SettingsWindow.h"
#include "views/common/ColorRoles.h"

#include "ActionEditor.h"
#include "platform/Autostart.h"
#include "platform/CustomActions.h"
#include "platform/Launcher.h"
#include "platform/PowerActivities.h"
#include "platform/Relaunch.h"
#include "platform/Settings.h"
#include "platform/UrlOpener.h"
#include "services/AnonymousPing.h"
#include "services/KeepAwake.h"
#include "services/Support.h"
#include "services/UpdaterService.h"
#include "store/RepoStore.h"
#include "views/common/Divider.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmara {

namespace {
// The user's own choice: "system", "ko" or "en".
const QString languageKey = QStringLiteral("appLanguage");
// Derived from languageKey by languageChanged(): a one-item list for a fixed language, absent when
// the system's language is followed.
const QString overrideKey = QStringLiteral("AppleLanguages");

// Puts a label at the left and its control at the right of a new line widget. Adding the control
// to the layout makes it a child of that line, whatever parent it was created with. The label text
// is also the control's accessible name, since a screen reader would otherwise find a box without
// one.
QWidget *row(const QString &label, QWidget *control, QWidget *parent)
{
    auto *line = new QWidget(parent);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *text = new QLabel(label, line);
    text->setBuddy(control);
    layout->addWidget(text);
    layout->addStretch(1);
    layout->addWidget(control);
    control->setAccessibleName(label);
    return line;
}
} // namespace

// The services are kept as references, so they must outlive the window. Controls without a key
// handled by choice() or toggle() get their own connections here.
SettingsWindow::SettingsWindow(RepoStore &store, Settings &settings, UpdaterService &updater, AnonymousPing &ping,
                               QWidget *parent)
    : QWidget(parent, Qt::Window), m_store(store), m_settings(settings), m_updater(updater), m_ping(ping)
{
    setObjectName(QStringLiteral("settingsWindow"));
    setWindowTitle(tr("설정"));
    // Resizable, and as big as it was left; tall enough for every section at once.
    setMinimumSize(420, 320);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    // The page takes the width of the viewport, so captions wrap to it; this is what lets the
    // horizontal scroll bar stay off.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    // Created without a parent because setWidget() below takes ownership of it.
    auto *page = new QWidget;
    m_column = new QVBoxLayout(page);
    m_column->setContentsMargins(18, 14, 18, 14);
    m_column->setSpacing(10);
    scroll->setWidget(page);

    // 1. Language and theme.
    QVBoxLayout *s = section(tr("언어와 테마"));
    // The empty name keeps choice() from connecting its own writer: storing this value has to be
    // followed by languageChanged().
    m_language = choice(QString(), {{tr("시스템 설정 따름"), QStringLiteral("system")},
                                                     {QStringLiteral("한국어"), QStringLiteral("ko")},
                                                     {QStringLiteral("English"), QStringLiteral("en")}});
    m_language->setObjectName(QStringLiteral("language"));
    s->addWidget(row(tr("언어"), m_language, page));
    // activated is sent for a user's pick and not for setCurrentIndex(), so reflect() can move the
    // selection without writing the setting again.
    connect(m_language, &QComboBox::activated, this, [this] {
        // Stored before the call below, because languageChanged() reads the key back from
        // Settings.
        m_settings.setValue(languageKey, m_language->currentData());
        languageChanged();
    });
    m_restartRow = new QWidget(page);
    m_restartRow->setObjectName(QStringLiteral("restartRow"));
    auto *restartLine = new QHBoxLayout(m_restartRow);
    restartLine->setContentsMargins(0, 0, 0, 0);
    restartLine->addWidget(caption(tr("언어 변경은 앱을 재시작해야 적용됩니다"), m_restartRow), 1);
    auto *restart = new QPushButton(tr("지금 재시작"), m_restartRow);
    restart->setObjectName(QStringLiteral("restart"));
    // Signal to signal: the window only passes the request on, and whoever owns it does the
    // restarting.
    connect(restart, &QPushButton::clicked, this, &SettingsWindow::restartRequested);
    restartLine->addWidget(restart);
    // Stays hidden until languageChanged() shows it.
    m_restartRow->setVisible(false);
    s->addWidget(m_restartRow);
    m_appearance = choice(QStringLiteral("appearance"), {{tr("시스템 설정 따름"), QStringLiteral("system")},
                                                         {tr("라이트"), QStringLiteral("light")},
                                                         {tr("다크"), QStringLiteral("dark")}});
    s->addWidget(row(tr("테마"), m_appearance, page));

    // 2. Display.
    s = section(tr("표시"));
    // reflect() picks the item by position, 0 for regular and 1 for compact, so a change of order
    // here needs the same change there.
    m_density = choice(QStringLiteral("cardDensity"), {{tr("기본"), QStringLiteral("regular")}, {tr("컴팩트"), QStringLiteral("compact")}});
    s->addWidget(row(tr("카드 밀도"), m_density, page));
    // The item data are ints, and reflect() looks them up with an int. A stored 200 is not in the
    // list and is added to it as a fifth entry.
    m_graphLimit = choice(QStringLiteral("graphLimit"), {{QStringLiteral("50"), 50}, {QStringLiteral("150"), 150},
                                                         {QStringLiteral("300"), 300}, {QStringLiteral("500"), 500}});
    s->addWidget(row(tr("그래프 커밋 수"), m_graphLimit, page));
    m_diffFont = new QDoubleSpinBox(page);
    m_diffFont->setObjectName(QStringLiteral("diffFontSize"));
    m_diffFont->setRange(9.0, 18.0);
    m_diffFont->setSingleStep(0.5);
    m_diffFont->setDecimals(1);
    m_diffFont->setSuffix(QStringLiteral(" pt"));
    // Unlike activated and clicked, valueChanged is also sent when code sets the value. Without
    // the m_reflecting check, just opening the window could write the shown size to Settings.
    connect(m_diffFont, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        if (!m_reflecting)
            m_settings.setValue(QStringLiteral("diffFontSize"), value);
    });
    s->addWidget(row(tr("diff 글자 크기"), m_diffFont, page));

    // 3. Tray and notifications.
    s = section(tr("트레이와 알림"));
    m_showMenuBar = toggle(QStringLiteral("showMenuBar"), tr("패널에 트레이 아이콘 표시"));
    s->addWidget(m_showMenuBar);
    m_trayMissing = caption(tr("이 데스크톱에는 아이콘을 받아 줄 트레이가 없습니다. 창에서 모든 기능을 쓸 수 있습니다"), page);
    m_trayMissing->setObjectName(QStringLiteral("trayMissing"));
    m_trayMissing->setVisible(false);
    s->addWidget(m_trayMissing);
    m_notify = toggle(QStringLiteral("notifyNeedsPull"), tr("원격 변경(당김 필요) 알림"));
    s->addWidget(m_notify);
    m_notifyCaption = caption(tr("자동 fetch로 원격에 새 커밋이 감지되면 알립니다") + u'\n'
                                  + tr("이 데스크톱은 알림 권한을 따로 묻지 않습니다: 켜면 바로 알립니다"),
                              page);
    s->addWidget(m_notifyCaption);

    // 4. Fetch and commit.
    s = section(tr("Fetch와 커밋"));
    // The interval is the store's: it writes the key itself.
    m_autoFetch = choice(QString(), {{tr("끄기"), 0}, {tr("5분마다"), 5}, {tr("15분마다"), 15},
                                     {tr("30분마다"), 30}, {tr("1시간마다"), 60}});
    m_autoFetch->setObjectName(QStringLiteral("autoFetchMinutes"));
    // Goes through the store and not straight to Settings, so the store's interval changes
    // together with the key.
    connect(m_autoFetch, &QComboBox::activated, this,
            [this] { m_store.setAutoFetchMinutes(m_autoFetch->currentData().toInt()); });
    // The store reports its own changes; this brings the box back in line whoever made them.
    connect(&store, &RepoStore::autoFetchMinutesChanged, this, [this] { reflect(QStringLiteral("autoFetchMinutes")); });
    s->addWidget(row(tr("자동 Fetch 주기"), m_autoFetch, page));
    m_pushAfterCommit = toggle(QStringLiteral("pushAfterCommit"), tr("커밋 후 바로 푸시"));
    s->addWidget(m_pushAfterCommit);

    // Open in: the terminal, the editor, the user's own actions.
    s = section(tr("열기"));
    // Builds a text row whose key is both the object name and the setting it writes. The inner
    // connection copies key and field, because the references passed in are gone by the time the
    // user edits.
    auto textSetting = [this, page](const QString &key, const QString &label, const QString &placeholder) {
        auto *field = new QLineEdit(page);
        field->setObjectName(key);
        field->setText(m_settings.stringValue(key));
        field->setPlaceholderText(placeholder);
        field->setMinimumWidth(200);
        // editingFinished also comes when the field merely loses focus, so the text is compared
        // first and an untouched field writes nothing. Spaces at the ends are dropped: " code " is
        // stored as "code".
        connect(field, &QLineEdit::editingFinished, this, [this, field, key] {
            if (field->text().trimmed() != m_settings.stringValue(key))
                m_settings.setValue(key, field->text().trimmed());
        });
        return row(label, field, page);
    };
    // An optional path, of which only the file name is shown: /usr/bin/xterm becomes "xterm". It
    // is a placeholder, seen while the field is empty, and is not stored as the setting.
    const auto terminal = Launcher::defaultTerminal();
    s->addWidget(textSetting(QStringLiteral("terminalCommand"), tr("터미널"),
                             terminal ? tr("기본: %1").arg(QFileInfo(*terminal).fileName()) : tr("찾은 터미널 없음")));
    const auto editor = Launcher::defaultEditor();
    s->addWidget(textSetting(QStringLiteral("editorCommand"), tr("편집기"),
                             editor ? tr("기본: %1").arg(QFileInfo(*editor).fileName()) : tr("예: code")));
    s->addWidget(caption(tr("내 동작: 카드 메뉴의 '열기'와 저장소 창에 나옵니다. 이 설정에서만 정할 수 있습니다."), page));
    m_actions = new QListWidget(page);
    m_actions->setObjectName(QStringLiteral("customActions"));
    m_actions->setAccessibleName(tr("내 동작"));
    m_actions->setMaximumHeight(110);
    s->addWidget(m_actions);
    auto *actionButtons = new QHBoxLayout;
    auto *addAction = new QPushButton(tr("추가…"), page);
    addAction->setObjectName(QStringLiteral("addAction"));
    addAction->setAccessibleName(tr("내 동작 추가"));
    auto *editAction = new QPushButton(tr("편집…"), page);
    editAction->setObjectName(QStringLiteral("editAction"));
    editAction->setAccessibleName(tr("내 동작 편집"));
    auto *removeAction = new QPushButton(tr("삭제"), page);
    removeAction->setObjectName(QStringLiteral("removeAction"));
    removeAction->setAccessibleName(tr("내 동작 삭제"));
    actionButtons->addWidget(addAction);
    actionButtons->addWidget(editAction);
    actionButtons->addWidget(removeAction);
    actionButtons->addStretch(1);
    s->addLayout(actionButtons);
    // Opens the editor on the stored action at that row, or on a blank one when the row is out of
    // range, as the -1 from the add button is. Captured by value in the connections below, since
    // this local is gone once the constructor returns.
    auto editRow = [this](int row) {
        QList<CustomAction> actions = CustomAction::load(m_settings);
        auto *editor = new ActionEditor(row >= 0 && row < actions.size() ? actions.at(row) : CustomAction{}, this);
        // The dialog frees itself once closed. The deletion is deferred to the event loop, so the
        // accepted handler can still read editor->action().
        editor->setAttribute(Qt::WA_DeleteOnClose);
        connect(editor, &QDialog::accepted, this, [this, editor, row] {
            // Loaded again and not reused from the opening, because the list may have changed
            // while the dialog was up. If the row no longer exists, the edited action is appended:
            // row 2 with two actions left becomes a new third one.
            QList<CustomAction> now = CustomAction::load(m_settings);
            if (row >= 0 && row < now.size())
                now[row] = editor->action();
            else
                now.append(editor->action());
            CustomAction::save(m_settings, now);
        });
        // open() returns at once, so the result is handled in the accepted connection above; a
        // cancelled dialog saves nothing.
        editor->open();
    };
    connect(addAction, &QPushButton::clicked, this, [editRow] { editRow(-1); });
    // With nothing selected currentRow() is -1, and the editor opens blank.
    connect(editAction, &QPushButton::clicked, this, [this, editRow] { editRow(m_actions->currentRow()); });
    connect(m_actions, &QListWidget::itemActivated, this, [this, editRow] { editRow(m_actions->currentRow()); });
    // The row can be used as an index into the stored list because reflect() fills the widget in
    // the order load() returns. With no row selected nothing is removed or saved.
    connect(removeAction, &QPushButton::clicked, this, [this] {
        QList<CustomAction> now = CustomAction::load(m_settings);
        const int row = m_actions->currentRow();
        if (row >= 0 && row < now.size()) {
            now.removeAt(row);
            CustomAction::save(m_settings, now);
        }
    });

    // 5. Keep awake.
    s = section(tr("화면 꺼짐 방지"));
    m_keepAwake = toggle(QStringLiteral("keepAwake"), tr("화면 꺼짐 방지"));
    // A second handler on the same click. The one from toggle() was connected first and so runs
    // first: the key is stored by the time the service is switched.
    connect(m_keepAwake, &QCheckBox::clicked, this, [](bool on) { KeepAwake::shared().setEnabled(on); });
    s->addWidget(m_keepAwake);
    m_keepAwakeCaption = caption(tr("Velmara가 실행되는 동안 화면 보호기와 잠자기를 막습니다"), page);
    s->addWidget(m_keepAwakeCaption);
    m_keepAwakeMissing = caption(tr("이 데스크톱에는 잠자기를 막을 서비스(logind, 화면 보호기)가 없어 효과가 없습니다"), page);
    m_keepAwakeMissing->setObjectName(QStringLiteral("keepAwakeMissing"));
    s->addWidget(m_keepAwakeMissing);
    // The service can appear or vanish while the window is open; the keepAwake branch of reflect()
    // also refreshes the line that says it is missing.
    connect(&KeepAwake::shared().activities(), &PowerActivities::availabilityChanged, this,
            [this] { reflect(QStringLiteral("keepAwake")); });

    // 6. Updates.
    s = section(tr("업데이트"));
    // Not made with toggle(), because the value belongs to the updater and is both written and
    // read through it.
    m_automaticUpdates = new QCheckBox(tr("업데이트 자동 확인"), page);
    m_automaticUpdates->setObjectName(QStringLiteral("automaticUpdateChecks"));
    connect(m_automaticUpdates, &QCheckBox::clicked, &m_updater, &UpdaterService::setAutomaticallyChecksForUpdates);
    s->addWidget(m_automaticUpdates);
    auto *checkLine = new QHBoxLayout;
    checkLine->addWidget(caption(tr("새 버전이 있으면 알려 줍니다. 설치는 시스템의 패키지 관리자가 합니다"), page), 1);
    m_checkNow = new QPushButton(tr("지금 확인"), page);
    m_checkNow->setObjectName(QStringLiteral("checkNow"));
    connect(m_checkNow, &QPushButton::clicked, &m_updater, &UpdaterService::checkForUpdates);
    checkLine->addWidget(m_checkNow);
    s->addLayout(checkLine);
    m_noFeed = caption(tr("업데이트 정보 주소(updateFeedURL)가 설정되지 않아 확인하지 않습니다"), page);
    m_noFeed->setObjectName(QStringLiteral("noFeed"));
    s->addWidget(m_noFeed);
    // Both updater signals use this one key, as its branch in reflect() redraws the whole updates
    // section.
    connect(&m_updater, &UpdaterService::canCheckForUpdatesChanged, this, [this] { reflect(QStringLiteral("updateFeedURL")); });
    connect(&m_updater, &UpdaterService::automaticChecksChanged, this, [this] { reflect(QStringLiteral("updateFeedURL")); });

    // 7. Usage statistics.
    s = section(tr("사용 통계"));
    m_stats = toggle(QStringLiteral("sendAnonymousStats"), tr("익명 사용 통계 보내기"));
    // Runs after the handler from toggle(), so the consent is already stored when the ping is
    // asked for. Switching off sends nothing from here.
    connect(m_stats, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            m_ping.pingIfNeeded();
    });
    s->addWidget(m_stats);
    s->addWidget(caption(tr("무작위 ID·앱 버전·OS 버전·언어만 전송합니다. 저장소 이름·경로·커밋 등 사용자 데이터는 절대 보내지 않습니다"), page));
    // Left empty here; reflect() fills in the destination.
    m_statsDestination = caption(QString(), page);
    m_statsDestination->setObjectName(QStringLiteral("statsDestination"));
    m_statsDestination->setTextInteractionFlags(Qt::TextSelectableByMouse);
    s->addWidget(m_statsDestination);

    // 8. Support.
    s = section(tr("버그 제보 / 문의"));
    // Read once, when the window is built. An empty address gives a line of explanation in its
    // place and a disabled mail button.
    const QString address = Support::address();
    auto *addressLabel = caption(address.isEmpty() ? tr("설정된 문의 주소가 없습니다") : address, page);
    addressLabel->setObjectName(QStringLiteral("supportAddress"));
    addressLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    auto *mailLine = new QHBoxLayout;
    mailLine->addWidget(addressLabel, 1);
    auto *mail = new QPushButton(tr("메일 보내기"), page);
    mail->setObjectName(QStringLiteral("sendMail"));
    mail->setEnabled(!address.isEmpty());
    connect(mail, &QPushButton::clicked, this, [] { UrlOpener::open(Support::contactUrl()); });
    mailLine->addWidget(mail);
    s->addLayout(mailLine);

    // 9. Login item.
    s = section(tr("로그인"));
    m_launchAtLogin = new QCheckBox(tr("로그인 시 시작"), page);
    m_launchAtLogin->setObjectName(QStringLiteral("launchAtLogin"));
    // The state lives in the desktop's autostart entry and not in Settings, so reflect() has no
    // branch for it. Correcting the box with setChecked() does not send clicked, so the handler is
    // not entered again.
    connect(m_launchAtLogin, &QCheckBox::clicked, this, [this](bool on) {
        // A refusal (a folder that cannot be written) puts the switch back where the desktop has it.
        if (!Autostart::setEnabled(on, Relaunch::executable()))
            m_launchAtLogin->setChecked(Autostart::isEnabled());
    });
    s->addWidget(m_launchAtLogin);
    // Takes up spare height so the sections stay together at the top; a section added after it
    // would end up below the gap.
    m_column->addStretch(1);

    // Connected only now because reflect() uses the control pointers without checking them, and
    // they are null until the sections above are built.
    connect(&settings, &Settings::valueChanged, this, &SettingsWindow::reflect);
    reflectAll();
    // As big as it was left, or on a first open tall enough for every
    // section (within the screen): "로그인 시 시작" without scrolling.
    resize(remembered(settings).value_or(QSize(initialSize.width(), page->sizeHint().height() + 4)).boundedTo(availableSize()));
    // Where the desktop lets an application place its windows; a compositor
    // that places them itself ignores it.
    if (const auto at = rememberedPosition(settings))
        move(*at);

    // The page scrolls: a wheel over a choice box or a number field scrolls
    // it too, and changes the value only when that control has the keyboard.
    m_scroll = findChild<QScrollArea *>();
    // Combo boxes and spin boxes normally accept focus from the wheel, which would make hasFocus()
    // true by the mere act of scrolling. StrongFocus leaves out the wheel but keeps Tab and click.
    const auto guard = [this](QWidget *control) {
        control->setFocusPolicy(Qt::StrongFocus);
        control->installEventFilter(this);
    };
    // Finds the controls that exist at this moment, so one created later needs its own call to
    // guard().
    for (QComboBox *box : findChildren<QComboBox *>())
        guard(box);
    for (QAbstractSpinBox *field : findChildren<QAbstractSpinBox *>())
        guard(field);
}

// Sees the events of the guarded controls before they do. Only a wheel over a control without
// focus is diverted; the rest goes on as usual.
bool SettingsWindow::eventFilter(QObject *watched, QEvent *event)
{
    auto *control = qobject_cast<QWidget *>(watched);
    if (event->type() == QEvent::Wheel && control && !control->hasFocus() && m_scroll) {
        // Sent to the viewport, where the scroll area takes its wheel events. Returning true then
        // stops the control from handling the same event and changing its value.
        QCoreApplication::sendEvent(m_scroll->viewport(), event);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Only a plain Escape closes the window; with a modifier held, as in Shift+Escape, the key goes on
// to the base class.
void SettingsWindow::keyPressEvent(QKeyEvent *event)
{
    // A window of settings closes as a dialog does.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Starts a section at the end of the page and returns its layout for the caller to fill. The
// layout belongs to m_column, so sections appear in the order of the calls.
QVBoxLayout *SettingsWindow::section(const QString &title)
{
    // The first section finds the column empty and gets no line above it.
    if (m_column->count() > 0)
        m_column->addWidget(divider(this));
    auto *layout = new QVBoxLayout;
    layout->setSpacing(6);
    auto *heading = new QLabel(title, this);
    heading->setTextFormat(Qt::PlainText);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    heading->setAccessibleName(title);
    layout->addWidget(heading);
    m_column->addLayout(layout);
    return layout;
}

// The largest size the window may open at: 92% of the screen without panels, so 1920x1040 gives
// 1766x957. Where no screen is known, the fallback of 4000 leaves the size practically unbounded.
QSize SettingsWindow::availableSize() const
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().size() * 0.92 : QSize(4000, 4000);
}

// The limits match the minimum size set in the constructor and the 4000 fallback of
// availableSize(). "520x760" is accepted, while "300x760", "520" and an empty value give none, and
// the caller then uses the initial size.
std::optional<QSize> SettingsWindow::remembered(const Settings &settings)
{
    // "520x760": the size the window was left at; anything else, none.
    const QStringList parts = settings.stringValue(sizeKey).split(u'x');
    bool w = false;
    bool h = false;
    // value() returns an empty string for a missing part, so a malformed setting fails the number
    // check and does not read past the list.
    const QSize size(parts.value(0).toInt(&w), parts.value(1).toInt(&h));
    if (parts.size() == 2 && w && h && size.width() >= 420 && size.height() >= 320 && size.width() <= 4000 && size.height() <= 4000)
        return size;
    return std::nullopt;
}

// Tests a point 40 to the right and 12 below the saved corner, not the corner itself. With one
// 1920x1080 screen at the origin, "-30,10" passes because 10,22 is on it, while "1930,50" gives
// none.
std::optional<QPoint> SettingsWindow::rememberedPosition(const Settings &settings)
{
    const QStringList parts = settings.stringValue(positionKey).split(u',');
    bool x = false;
    bool y = false;
    const QPoint at(parts.value(0).toInt(&x), parts.value(1).toInt(&y));
    // The title bar must land on a screen that is still there: a window
    // left on a monitor since unplugged opens where the desktop puts it.
    if (parts.size() != 2 || !x || !y || !QGuiApplication::screenAt(at + QPoint(40, 12)))
        return std::nullopt;
    return at;
}

// Saves the position as the window moves. x() and y() include the window frame, as move() expects,
// so the window does not creep by the frame's width at each opening.
void SettingsWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // Moves made while hidden, such as the constructor's own, are not stored as if the user had
    // chosen them.
    if (isVisible())
        m_settings.setValue(positionKey, QStringLiteral("%1,%2").arg(x()).arg(y()));
}

// The same for the size, written in the form remembered() parses.
void SettingsWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (isVisible())
        m_settings.setValue(sizeKey, QStringLiteral("%1x%2").arg(width()).arg(height()));
}

QLabel *SettingsWindow::caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    QFont small = label->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    label->setFont(small);
    ColorRoles::setTextRole(label, ColorRoles::Role::SecondaryText);
    return label;
}

// Fills a box with texts and the values they stand for; it is the value, not the text, that gets
// stored. Nothing is selected from Settings here, which is left to reflect().
QComboBox *SettingsWindow::choice(const QString &objectName, const QList<std::pair<QString, QVariant>> &items)
{
    auto *box = new QComboBox(this);
    box->setObjectName(objectName);
    for (const auto &[text, value] : items)
        box->addItem(text, value);
    // Named by its key, a choice writes that key; the others say what they do themselves.
    if (!objectName.isEmpty())
        connect(box, &QComboBox::activated, this, [this, box, objectName] { m_settings.setValue(objectName, box->currentData()); });
    return box;
}

// A check box that stores its state under the key it is named by. clicked comes from the user and
// not from setChecked(), so reflect() can set the box without writing back.
QCheckBox *SettingsWindow::toggle(const QString &key, const QString &text)
{
    auto *box = new QCheckBox(text, this);
    box->setObjectName(key);
    connect(box, &QCheckBox::clicked, this, [this, key](bool on) { m_settings.setValue(key, on); });
    return box;
}

void SettingsWindow::setTrayAvailable(bool available)
{
    m_trayMissing->setVisible(!available);
}

// Nothing signals a change of the autostart entry to this window, so one made elsewhere is picked
// up here.
void SettingsWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The login item is read from the desktop each time the window appears.
    m_launchAtLogin->setChecked(Autostart::isEnabled());
}

// Turns the stored choice into the override: "en" becomes the list {"en"}, and "system" or an
// unknown value removes it.
void SettingsWindow::languageChanged()
{
    const QString language = m_settings.stringValue(languageKey);
    if (language == QStringLiteral("ko") || language == QStringLiteral("en"))
        m_settings.setValue(overrideKey, QStringList{language});
    else
        m_settings.remove(overrideKey);
    // Nothing in this class clears the flag, so needsRestart() stays true for the rest of this
    // window's life.
    m_needsRestart = true;
    m_restartRow->setVisible(true);
}

// Names one key for each branch of reflect(), so a new branch needs its key here to be right on
// opening. automaticUpdateChecks and pingEndpoint are left out because they share a branch with a
// listed key.
void SettingsWindow::reflectAll()
{
    for (const QString &key : {languageKey, QStringLiteral("appearance"), QStringLiteral("cardDensity"), QStringLiteral("graphLimit"),
                               QStringLiteral("diffFontSize"), QStringLiteral("showMenuBar"), QStringLiteral("notifyNeedsPull"),
                               QStringLiteral("autoFetchMinutes"), QStringLiteral("pushAfterCommit"), QStringLiteral("keepAwake"),
                               QStringLiteral("updateFeedURL"), QStringLiteral("sendAnonymousStats"), CustomAction::settingsKey})
        reflect(key);
}

// Brings the controls of one key in line with the current value; a key without a branch is
// ignored. Called for a change from any source, including this window's own.
void SettingsWindow::reflect(const QString &key)
{
    // Puts back the earlier value on leaving, not plain false, so a reflect() nested in another
    // does not lift the guard too soon.
    const QScopedValueRollback<bool> guard(m_reflecting, true);
    auto select = [](QComboBox *box, const QVariant &value) {
        int index = box->findData(value);
        if (index < 0) {
            // A value set elsewhere that is not among the choices is shown as it is.
            box->addItem(value.toString(), value);
            index = box->count() - 1;
        }
        box->setCurrentIndex(index);
    };
    if (key == languageKey) {
        const QString language = m_settings.stringValue(key);
        // An unknown language such as "fr" is shown as "system", in agreement with
        // languageChanged(). max() turns findData()'s -1 into the first item, as no selection
        // would leave the box blank.
        m_language->setCurrentIndex(std::max(0, m_language->findData(language == QStringLiteral("ko") || language == QStringLiteral("en") ? language : QStringLiteral("system"))));
    } else if (key == QStringLiteral("appearance")) {
        const QString appearance = m_settings.stringValue(key);
        m_appearance->setCurrentIndex(std::max(0, m_appearance->findData(appearance)));
    } else if (key == QStringLiteral("cardDensity")) {
        m_density->setCurrentIndex(m_settings.stringValue(key) == QStringLiteral("compact") ? 1 : 0);
    } else if (key == QStringLiteral("graphLimit")) {
        select(m_graphLimit, int(m_settings.intValue(key)));
    } else if (key == QStringLiteral("diffFontSize")) {
        // The spin box clamps to its range: a stored 24 shows as 18.0. The guard keeps that
        // clamped number from replacing the stored one.
        m_diffFont->setValue(m_settings.doubleValue(key));
    } else if (key == QStringLiteral("showMenuBar")) {
        m_showMenuBar->setChecked(m_settings.boolValue(key));
    } else if (key == QStringLiteral("notifyNeedsPull")) {
        m_notify->setChecked(m_settings.boolValue(key));
        m_notifyCaption->setVisible(m_notify->isChecked());
    } else if (key == QStringLiteral("autoFetchMinutes")) {
        // Asked of the store, which holds the interval in force, and not of Settings.
        select(m_autoFetch, m_store.autoFetchMinutes());
    } else if (key == QStringLiteral("pushAfterCommit")) {
        m_pushAfterCommit->setChecked(m_settings.boolValue(key));
    } else if (key == QStringLiteral("keepAwake")) {
        m_keepAwake->setChecked(m_settings.boolValue(key));
        // Reads the box just set, so the order of these two lines matters.
        m_keepAwakeCaption->setVisible(m_keepAwake->isChecked());
        m_keepAwakeMissing->setVisible(KeepAwake::shared().activities().unavailable());
    } else if (key == QStringLiteral("updateFeedURL") || key == QStringLiteral("automaticUpdateChecks")) {
        // Without a feed address the automatic check cannot be switched and the explanation shows.
        // The manual button follows the updater's own answer, which can change separately from the
        // address.
        const bool feed = !m_updater.feedUrl().isEmpty();
        m_automaticUpdates->setChecked(m_updater.automaticallyChecksForUpdates());
        m_automaticUpdates->setEnabled(feed);
        m_checkNow->setEnabled(m_updater.canCheckForUpdates());
        m_noFeed->setVisible(!feed);
    } else if (key == CustomAction::settingsKey) {
        // Rebuilt from scratch, which also drops the selection: until the user picks a row again,
        // currentRow() is -1.
        m_actions->clear();
        for (const CustomAction &a : CustomAction::load(m_settings)) {
            // Passing the list as parent both adds the item and hands over its ownership. Name,
            // command line and key are set apart by three spaces, and the key is left out when
            // empty.
            auto *item = new QListWidgetItem(a.name + QStringLiteral("   ") + CustomAction::shown(a.program, a.arguments)
                                                 + (a.shortcut.isEmpty() ? QString() : QStringLiteral("   ") + a.shortcut),
                                             m_actions);
            item->setToolTip(CustomAction::shown(a.program, a.arguments));
        }
    } else if (key == QStringLiteral("sendAnonymousStats") || key == QStringLiteral("pingEndpoint")) {
        // Anything but a stored "false" counts as on.
        m_stats->setChecked(!m_settings.contains(QStringLiteral("sendAnonymousStats")) || m_settings.boolValue(QStringLiteral("sendAnonymousStats")));
        // Shown whether or not the box is ticked, so the user can see where data would go before
        // agreeing.
        const QUrl endpoint = m_ping.endpoint();
        m_statsDestination->setText(endpoint.isEmpty() ? tr("보낼 곳(pingEndpoint)이 설정되지 않아 아무것도 보내지 않습니다")
                                                       : tr("보내는 곳: %1 (설정한 주소에 /rest/v1/pings를 붙입니다)").arg(endpoint.toString()));
    }
}

} // namespace velmara
