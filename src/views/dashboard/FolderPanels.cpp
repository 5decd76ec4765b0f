/*
 * Puts up folder choosers for adding repositories, scanning a parent folder and locating a moved
 * one. Each is made by makeDialog(), shown without blocking and freed on closing; what was chosen
 * reaches the store from the accepted handler. Adding and locating call the store directly, while
 * a scan first walks the folder on a worker thread. Since a chooser can still be open when the
 * store goes, the handlers hold the store through a QPointer and do nothing once it is gone.
 */
#include "FolderPanels.h"

#include "store/RepoStore.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <QGridLayout>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>

namespace velmara::FolderPanels {

namespace {

// Gives the free functions here a tr() with the context FolderPanels, as there is no QObject class
// to supply one.
struct PanelText {
    Q_DECLARE_TR_FUNCTIONS(FolderPanels)
};

QFileDialog *makeDialog(const QString &title, const QString &message, const QString &confirm, bool several,
                        QWidget *parent)
{
    auto *dialog = new QFileDialog(parent, title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Only Qt's own dialog can hand back several folders at once.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setLabelText(QFileDialog::Accept, confirm);
    dialog->setLabelText(QFileDialog::Reject, PanelText::tr("취소"));
    if (several) {
        // Directory mode alone lets the user pick one folder. The dialog's own views have to be
        // switched for more, and findChildren() reaches them only because the dialog is not
        // native.
        for (auto *view : dialog->findChildren<QAbstractItemView *>())
            view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
    auto *note = new QLabel(message, dialog);
    note->setObjectName(QStringLiteral("panelMessage"));
    note->setWordWrap(true);
    // rowCount() is the index of the first free row: with rows 0 to 3 it is 4, so the note spans
    // the full width below everything.
    if (auto *grid = qobject_cast<QGridLayout *>(dialog->layout()))
        grid->addWidget(note, grid->rowCount(), 0, 1, grid->columnCount());
    return dialog;
}

} // namespace

QString addMessage(const std::optional<QString> &group)
{
    return group ? PanelText::tr("'%1' 그룹에 추가할 git 저장소 폴더를 선택하세요 (여러 개 가능)").arg(*group)
                 : PanelText::tr("추가할 git 저장소 폴더를 선택하세요 (여러 개 가능)");
}

QString scanMessage(const std::optional<QString> &group)
{
    return group ? PanelText::tr("하위의 git 저장소를 모두 찾아 '%1' 그룹에 등록할 상위 폴더를 선택하세요").arg(*group)
                 : PanelText::tr("하위의 git 저장소를 모두 찾아 등록할 상위 폴더를 선택하세요");
}

QFileDialog *presentAdd(RepoStore &store, const std::optional<QString> &group, QWidget *parent)
{
    QFileDialog *dialog =
        makeDialog(PanelText::tr("git 저장소 폴더 선택"), addMessage(group), PanelText::tr("추가"), true, parent);
    QPointer<RepoStore> weak(&store);
    QObject::connect(dialog, &QFileDialog::accepted, dialog, [dialog, weak, group] {
        // The selection is read on accept, while the dialog still exists; WA_DeleteOnClose deletes
        // it later.
        if (weak)
            weak->addPaths(dialog->selectedFiles(), group);
    });
    // Non-modal: the dashboard stays usable while the panel is open.
    dialog->show();
    return dialog;
}

QFileDialog *presentScan(RepoStore &store, const std::optional<QString> &group, QWidget *parent)
{
    QFileDialog *dialog =
        makeDialog(PanelText::tr("스캔할 상위 폴더 선택"), scanMessage(group), PanelText::tr("스캔"), false, parent);
    QPointer<RepoStore> weak(&store);
    QObject::connect(dialog, &QFileDialog::accepted, dialog, [dialog, weak, group] {
        const QStringList chosen = dialog->selectedFiles();
        if (chosen.isEmpty() || !weak)
            return;
        // A slow or huge folder tree is walked on a worker thread; the
        // window stays usable and the store adds what was found afterwards.
        const QString root = chosen.first();
        // Parented to the store, so it goes with it, and the finished handler then never runs.
        auto *watcher = new QFutureWatcher<QStringList>(weak.data());
        QObject::connect(watcher, &QFutureWatcher<QStringList>::finished, weak.data(), [watcher, weak, group] {
            // Only queued: the watcher is inside its own signal, and its result is still read
            // below.
            watcher->deleteLater();
            if (weak)
                weak->addPaths(watcher->result(), group);
        });
        // Set after connecting, so a scan that ends quickly cannot be missed. The worker gets only
        // its own copy of the path.
        watcher->setFuture(QtConcurrent::run([root] { return RepoStore::findGitRepos(root, 3); }));
    });
    // Non-modal: the dashboard stays usable while the panel is open.
    dialog->show();
    return dialog;
}

QFileDialog *presentLocate(RepoStore &store, const RepoEntry &entry, QWidget *parent)
{
    QFileDialog *dialog = makeDialog(PanelText::tr("폴더 찾기"),
                                     PanelText::tr("'%1'에 있던 저장소가 지금 있는 폴더를 선택하세요").arg(entry.path),
                                     PanelText::tr("선택"), false, parent);
    dialog->setObjectName(QStringLiteral("locatePanel"));
    // Start near where it was: moved folders are usually close by.
    QDir near(entry.path);
    while (!near.exists() && near.cdUp()) {
    }
    dialog->setDirectory(near);
    QPointer<RepoStore> weak(&store);
    QPointer<QWidget> over(parent);
    QObject::connect(dialog, &QFileDialog::accepted, dialog, [dialog, weak, entry, over] {
        const QStringList chosen = dialog->selectedFiles();
        if (chosen.isEmpty() || !weak)
            return;
        // relocate() returns a reason only when it refuses; success needs no message.
        if (const auto refusal = weak->relocate(entry, chosen.first())) {
            auto *box = new QMessageBox(QMessageBox::Warning, PanelText::tr("폴더 찾기"),
                                        PanelText::tr("%1: %2").arg(chosen.first(), RepoStore::refusalText(*refusal)), QMessageBox::Ok, over);
            box->setObjectName(QStringLiteral("locateRefused"));
            box->setTextFormat(Qt::PlainText);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->open();
        }
    });
    dialog->show();
    return dialog;
}

} // namespace velmara::FolderPanels
