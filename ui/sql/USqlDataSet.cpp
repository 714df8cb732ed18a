#include "ui/sql/USqlDataSet.h"

#include "core/UTextConv.h"

TSqlDataSet::TSqlDataSet(TDbConnection* connection, QObject* parent)
    : QAbstractTableModel(parent), TSqlResultSet(connection)
{
    SetObserver(this);
}

TSqlDataSet::~TSqlDataSet()
{
    SetObserver(nullptr);
}

void TSqlDataSet::BeginWorkerRun()
{
    beginResetModel();
    Detached = true;
    TSqlResultSet::BeginWorkerRun();
    endResetModel();
}

void TSqlDataSet::EndWorkerRun()
{
    beginResetModel();
    Detached = false;
    endResetModel();
    // Tells what arrived meanwhile (a count) once the model shows the set.
    TSqlResultSet::EndWorkerRun();
    Q_EMIT StateChanged();
    Listeners.Notify();
}

int TSqlDataSet::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || Detached ? 0 : RowCount();
}

int TSqlDataSet::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || Detached ? 0 : GetFieldCount();
}

QVariant TSqlDataSet::data(const QModelIndex& index, int role) const
{
    if (Detached || !index.isValid() || index.row() >= RowCount() || index.column() >= GetFieldCount())
        return QVariant();
    const int field = index.column();
    if (role == Qt::DisplayRole)
        return GetDisplayText(index.row(), field);
    if (role == Qt::EditRole)
        return GetEditText(index.row(), field);
    if (role == Qt::TextAlignmentRole && IsNumericField(field))
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return QVariant();
}

QVariant TSqlDataSet::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || Detached)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < GetFieldCount() ? ToQ(GetFieldName(section)) : QVariant();
    const int current = GetCurrentRow();
    if (section == current && GetState() != TRecordState::Browse)
        return GetState() == TRecordState::Insert ? QString("*") : QString("I");
    return section == current ? QString(QChar(0x25B6)) : QString();
}

Qt::ItemFlags TSqlDataSet::flags(const QModelIndex& index) const
{
    if (Detached || !index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (CanModify() && !IsFieldReadOnly(index.column()) && !IsButtonField(index.column()))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool TSqlDataSet::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (Detached || role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable))
        return false;
    if (index.row() != GetCurrentRow() && !MoveTo(index.row()))
        return false;
    const int field = index.column();
    const QString text = value.toString();
    if (GetEditText(index.row(), field) == text && !(text.isEmpty() && !IsNull(field)))
        return true;
    if (text.isEmpty() && !IsTextFieldType(GetFieldKind(field)))
        SetNull(field);
    else
        SetValue(field, text.toUtf8());
    return true;
}

bool TSqlDataSet::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !Detached && CanFetchMore();
}

void TSqlDataSet::fetchMore(const QModelIndex& parent)
{
    if (!parent.isValid() && !Detached)
        FetchMore();
}

void TSqlDataSet::OnCellsChanged(int firstRow, int lastRow, int firstField, int lastField)
{
    Q_EMIT dataChanged(index(firstRow, firstField), index(lastRow, lastField));
}
