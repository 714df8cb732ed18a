/*
 * Presents a SQL result set as a Qt table model. Rows and fields come from TSqlResultSet, CellText
 * turns each cell into display or edit text, and edits from the grid go back through SetValue or
 * SetNull. While a worker run fills the set, the model is detached and shows an empty table;
 * EndWorkerRun resets the model and then notifies. SetNumericDisplayFormats takes float display
 * formats from the declared types, and each new run clears them.
 */
#include "ui/sql/USqlDataSet.h"

#include "core/UTextConv.h"
#include "db/UDBUtils.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdio>

std::string FormatNumber(double value, const std::string& format)
{
    const size_t point = format.find('.');
    // The number of '#' characters after the point gives the decimals: "0.##" gives 2, and "#,##0"
    // gives none.
    const int decimals =
        point == std::string::npos ? 0 : static_cast<int>(std::count(format.begin() + point, format.end(), '#'));
    std::string text;
    if (decimals == 0) {
        char buffer[64];
        // std::round rounds halves away from zero, so 2.5 prints as "3"; the format adds no
        // grouping.
        std::snprintf(buffer, sizeof buffer, "%.0f", std::round(value));
        text = buffer;
    } else {
        char buffer[512];
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
        text = buffer;
        // Trailing zeros are dropped: 1.50 with "0.##" prints "1.50" and ends as "1.5", and 2.00
        // ends as "2".
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    // For example, -0.001 with "0.##" prints "-0.00", which is stripped to "-0" and shown as "0".
    if (text == "-0")
        text = "0";
    return text;
}

TSqlDataSet::TSqlDataSet(TDbConnection* connection, QObject* parent)
    : QAbstractTableModel(parent), TSqlResultSet(connection)
{
    // As observer, the model turns changed cells into dataChanged through OnCellsChanged; the
    // destructor unregisters before the model goes away.
    SetObserver(this);
}

TSqlDataSet::~TSqlDataSet()
{
    SetObserver(nullptr);
}

void TSqlDataSet::BeginWorkerRun()
{
    // The reset brackets the Detached flag and the base call, so views never read rows while the
    // worker changes them.
    beginResetModel();
    Detached = true;
    // The run opens a new result: the old one's formats go, as with a reset.
    DisplayFormats.clear();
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
    // The row header marks the current row: "*" while inserting, "I" while editing, and an arrow
    // while browsing.
    if (section == current && GetState() != TRecordState::Browse)
        return GetState() == TRecordState::Insert ? QString("*") : QString("I");
    return section == current ? QString(QChar(0x25B6)) : QString();
}

Qt::ItemFlags TSqlDataSet::flags(const QModelIndex& index) const
{
    if (Detached || !index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // Button fields, which show only their kind, are never editable in the cell.
    if (CanModify() && !IsFieldReadOnly(index.column()) && !IsButtonField(index.column()))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool TSqlDataSet::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (Detached || role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // Editing a cell in another row moves there first; if the move fails, the cell stays
    // unchanged.
    if (index.row() != GetCurrentRow() && !MoveTo(index.row()))
        return false;
    const int field = index.column();
    const QString text = value.toString();
    // Equal text writes nothing and starts no edit, except that an empty text over a non-NULL
    // value still goes through, so clearing an empty non-text value makes it NULL.
    if (GetEditText(index.row(), field) == text && !(text.isEmpty() && !IsNull(field)))
        return true;
    // Empty text makes a non-text field NULL but gives a text field an empty string; for example,
    // clearing an INTEGER cell stores NULL.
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

void TSqlDataSet::SetNumericDisplayFormats()
{
    DisplayFormats.assign(static_cast<size_t>(GetFieldCount()), std::string());
    for (int field = 0; field < GetFieldCount(); ++field) {
        const TDeclaredType declared = ParseDeclaredType(GetDeclaredType(field));
        // Without a declared size a float shows 15 digits and a decimal 4,
        // the usual defaults of such fields.
        const int precision = declared.ArgCount >= 1 ? declared.Precision : 15;
        const int size = declared.ArgCount >= 2 ? declared.Scale : 4;
        DisplayFormats[static_cast<size_t>(field)] = GetNumericDisplayFormat(GetFieldKind(field), precision, size);
    }
    // Every cell is reported changed because the new formats can change any float's display text.
    if (RowCount() > 0 && GetFieldCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(RowCount() - 1, GetFieldCount() - 1));
}

std::string TSqlDataSet::GetDisplayFormat(int field) const
{
    return field >= 0 && static_cast<size_t>(field) < DisplayFormats.size() ? DisplayFormats[static_cast<size_t>(field)]
                                                                            : std::string();
}

QString TSqlDataSet::CellText(const TSqlCell& cell, int field) const
{
    if (IsButtonField(field)) {
        const TFieldType kind = GetFieldKind(field);
        const QString name = IsBytesFieldType(kind) ? "BYTES" : IsTextLobFieldType(kind) ? "MEMO" : "BLOB";
        // Button fields show only their kind, such as "(BLOB)", written in lower case as "(blob)"
        // when the value is NULL.
        return "(" + (cell.Class == SQLITE_NULL ? name.toLower() : name) + ")";
    }
    switch (cell.Class) {
    case SQLITE_INTEGER:
        return QString::number(cell.Int);
    case SQLITE_FLOAT: {
        const std::string format = GetDisplayFormat(field);
        if (!format.empty())
            return ToQ(FormatNumber(cell.Real, format));
        // Without a format, the shortest text that reads back as the same double is shown, so 0.1
        // shows as "0.1".
        return QString::number(cell.Real, 'g', QLocale::FloatingPointShortest);
    }
    case SQLITE_TEXT:
        return QString::fromUtf8(cell.Bytes);
    case SQLITE_BLOB:
        // Blobs in non-button fields appear as hex bytes separated by spaces, such as "01 ff".
        return QString::fromLatin1(cell.Bytes.toHex(' '));
    default:
        return QString();
    }
}

QString TSqlDataSet::GetDisplayText(int row, int field) const
{
    return CellText(GetCell(row, field), field);
}

QString TSqlDataSet::GetEditText(int row, int field) const
{
    const TSqlCell cell = GetCell(row, field);
    // Floats are edited at full precision rather than through the display format, so an edit never
    // starts from the rounded text.
    if (cell.Class == SQLITE_FLOAT)
        return QString::number(cell.Real, 'g', QLocale::FloatingPointShortest);
    return CellText(cell, field);
}

void TSqlDataSet::OnCellsChanged(int firstRow, int lastRow, int firstField, int lastField)
{
    Q_EMIT dataChanged(index(firstRow, firstField), index(lastRow, lastField));
}
