/*
 * Serves the files of a commit as a flat list and draws each as a row. The list and the choice
 * arrive together in setFiles(); the highlighted row is looked up from the chosen file by value,
 * published under Qt::UserRole and read back by the delegate when it paints. The delegate takes
 * the path and status straight from the model through fileAt().
 */
#include "CommitFilesModel.h"

#include "FileRowPainter.h"

#include <QPainter>

namespace velmara {

void CommitFilesModel::setFiles(const QList<FileChange> &files, const std::optional<FileChange> &chosen)
{
    // The same list with another choice only repaints the rows that lose and gain the highlight,
    // so the view is not reset.
    if (files == m_files) {
        // Taken before m_chosen is overwritten, or the row that loses the highlight could no
        // longer be found.
        const int old = chosenRow();
        m_chosen = chosen;
        for (int row : {old, chosenRow()}) {
            if (row >= 0)
                Q_EMIT dataChanged(index(row), index(row));
        }
        return;
    }
    beginResetModel();
    m_files = files;
    m_chosen = chosen;
    endResetModel();
}

int CommitFilesModel::chosenRow() const
{
    // A chosen file that is not in the list gives -1 too, just as no choice does.
    return m_chosen ? int(m_files.indexOf(*m_chosen)) : -1;
}

int CommitFilesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_files.size());
}

QVariant CommitFilesModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const FileChange &f = m_files.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return f.path;
    if (role == Qt::AccessibleDescriptionRole)
        return FileChange::label(f.status.isEmpty() ? u'?' : f.status.at(0));
    if (role == Qt::UserRole)
        return index.row() == chosenRow();
    return {};
}

void CommitFilesDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The cast is unchecked, so the view's model must be a CommitFilesModel itself, with no proxy
    // in between.
    const auto *model = static_cast<const CommitFilesModel *>(index.model());
    const FileChange &f = model->fileAt(index.row());
    const QRect rect = option.rect.adjusted(4, 1, -4, -1);
    p->save();
    if (index.data(Qt::UserRole).toBool()) {
        QColor fill = option.palette.color(QPalette::Highlight);
        fill.setAlphaF(0.13f);
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        p->setBrush(fill);
        p->drawRoundedRect(rect, 6, 6);
    }
    QFont caption = option.font;
    caption.setPointSizeF(option.font.pointSizeF() * 0.85);
    p->setFont(caption);
    FileRowPainter::paint(p, rect.adjusted(8, 3, -8, -3), f.status.isEmpty() ? QChar(u'?') : f.status.at(0), f.path,
                          option.palette);
    p->restore();
}

QSize CommitFilesDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The 12 covers what paint() cuts off above and below, 2 * (1 + 3) = 8, and leaves 4 spare:
    // text 16 high makes a row of 28.
    return {0, option.fontMetrics.height() + 12};
}

} // namespace velmara
