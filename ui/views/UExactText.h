#pragma once
// Text that goes back to the same bytes: a value decoded for a text editor
// so that writing the edited text back changes no byte the user did not
// touch. A value qualifies when it is valid UTF-8 (a byte-order mark is
// kept as a character), holds no NUL byte, and uses one kind of line end
// (CR LF, LF or CR) or none; otherwise Problem says why, and the value must
// not be written back from its text.
//
// The size helpers decide how much of a large value a text view shows at
// once: up to WholeTextLimit bytes are shown whole, larger values only by
// their first PartTextSize bytes (read-only) until the user asks for all.
#include <QByteArray>
#include <QString>
#include <QStringConverter>
#include <QStringList>

#include <optional>

struct TExactText {
    // The text with every line end as "\n".
    QString Text;
    // The value's line end ("\n" when it has none).
    QByteArray LineBreak = "\n";
    // Empty when Text gives the value back exactly.
    QString Problem;
    bool MixedLineEnds = false;
    bool IsExact() const { return Problem.isEmpty(); }
};

// Decodes a value. Invalid UTF-8 or NUL bytes set Problem and leave Text
// empty; mixed line ends set Problem and keep them in Text as they are.
TExactText DecodeExactText(const QByteArray& bytes);
// Strict UTF-8 (a byte-order mark kept); false when the bytes are not valid.
bool DecodeUtf8(const QByteArray& bytes, QString& text);
// The encoding the value's byte-order mark names when it is UTF-16 or
// UTF-32, of either byte order. Such a text is shown by its characters
// (PlanTextShowing), read-only: the editors write UTF-8.
std::optional<QStringConverter::Encoding> WideTextEncoding(const QByteArray& bytes);
// The bytes of a text whose line ends are "\n", each written as lineBreak.
QByteArray EncodeExactText(const QString& text, const QByteArray& lineBreak);

// The value's line-end kinds: none, one (CR LF, LF or CR) or mixed.
enum class TLineEnds { None, CrLf, Lf, Cr, Mixed };
TLineEnds DetectLineEnds(const QByteArray& bytes);
QByteArray LineBreakOf(TLineEnds ends);

// Shown whole at once up to this size; beyond it, a part first.
constexpr qsizetype WholeTextLimit = 1024 * 1024;
// The size of the part shown first.
constexpr qsizetype PartTextSize = 256 * 1024;
// "Show all" is offered up to this size; beyond it only the hex view.
constexpr qsizetype ShowAllLimit = 16 * 1024 * 1024;

// The value's first bytes, at most maxBytes, cut after the last line end in
// their second half when there is one, else before a UTF-8 sequence that does not fit.
QByteArray LeadingPart(const QByteArray& bytes, qsizetype maxBytes);
// A size for people: "812 bytes", "256 KiB", "2.0 MiB".
QString SizeText(qint64 bytes);

// How a text view shows one value: whole and editable, whole but read-only
// (not exact; UTF-16 and UTF-32 decoded by their byte-order mark), or its
// first part (read-only) with a note.
struct TTextShowing {
    // The text for the editor; with "\n" line ends unless the editor keeps
    // the value's own line ends.
    QString Text;
    // The line end to write (and, for an editor keeping line ends, the one
    // new lines get).
    QByteArray LineBreak = "\n";
    // The text gives the whole value back exactly.
    bool Exact = false;
    bool Part = false;
    bool OfferShowAll = false;
    // Why the value is read-only or shown in part; empty otherwise.
    QString Note;
};
// showAll: the user asked for the whole of a large value. viewName names the
// view in the note ("Text", "Xml", ...). keepsLineEnds: the editor keeps each
// line's own end, so mixed line ends are no problem for it; without it the
// editor is the plain-text one (PlainEditorKeeps). valueSize: the
// size of the whole value when bytes are only its first bytes (at least
// PartTextSize + 4 of them); -1 when bytes are the whole value.
TTextShowing PlanTextShowing(const QByteArray& bytes, bool showAll, const QString& viewName, bool keepsLineEnds,
                             qint64 valueSize = -1);
// How many of a value's first bytes PlanTextShowing needs when it shows a part.
constexpr qsizetype TextHeadBytes = PartTextSize + 4;

// False when the text holds a character that the plain-text editor turns
// into a paragraph break (a paragraph separator, a frame mark, a CR), so
// that the text would not come back from it as it went in.
bool PlainEditorKeeps(const QString& text);

// The views that edit the whole value (bytes) exactly, in tab order: "Text"
// for exact text that the plain-text editor keeps; "Xml" and "JSON" for any
// UTF-8 text without NUL bytes, since their editors keep each line's own
// end. None for a value larger than ShowAllLimit; above WholeTextLimit they
// edit it after "Show all".
QStringList ViewsEditingText(const QByteArray& bytes);
// The end of a read-only note of view viewName on the value: the view that
// edits it instead ("the Text view edits it."), or that no view does and
// what the user can do.
QString WhoEditsText(const QByteArray& bytes, const QString& viewName);
// "The value holds characters the <view> view cannot keep".
QString CannotKeepProblem(const QString& viewName);
// The note of a text view showing the value read-only: the problem, then
// who edits the value (WhoEditsText).
QString ReadOnlyTextNote(const QString& problem, const QString& viewName, const QByteArray& bytes);
