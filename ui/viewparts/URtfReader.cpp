#include "ui/viewparts/URtfReader.h"

#include "ui/viewparts/URtfFormat.h"

#include <QColor>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextOption>
#include <QTextDocument>

#include <algorithm>
#include <climits>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {
// Windows-1252 in 0x80-0x9F; the rest equals Latin-1.
const char16_t Cp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

enum class TDest { Body, FontTable, ColorTable, Skip };

// The value of a word kept as written without a parameter.
constexpr int NoParam = INT_MIN;

// Words kept as written, with their parameter (NoParam when none).
using TWords = std::map<std::string, int>;

struct TParagraph {
    Qt::Alignment Align = Qt::AlignLeft;
    // Twips.
    int Left = 0;
    int Right = 0;
    int First = 0;
    int Before = 0;
    int After = 0;
    int Line = 0;
    bool LineMultiple = false;
    bool Keep = false;
    // The paragraph's own numbering ({\*\pn ...}) as it stands.
    QByteArray Numbering;
    QByteArray Tabs;
    // The tab stops' positions (twips from the paragraph's left edge at
    // indent 0) and kinds.
    std::vector<std::pair<int, QTextOption::TabType>> TabList;
    // The kind and leader words waiting for their tab's position.
    QByteArray TabPending;
    QTextOption::TabType TabKind = QTextOption::LeftTab;
    TWords Words;
};

struct TCharacter {
    int Font = -1;
    int HalfPoints = 24;
    bool Bold = false;
    bool Italic = false;
    bool Strike = false;
    std::string Underline;  // the underline word; empty when none
    // The \cf number; NoParam when no \cf was given.
    int Color = NoParam;
    int Highlight = 0;
    QTextCharFormat::VerticalAlignment Script = QTextCharFormat::AlignNormal;
    int Raise = 0;  // half points
    QFont::Capitalization Caps = QFont::MixedCase;
    TWords Words;
    // The script word (ScriptWords) read last in the group, which the
    // associated-font words after it apply to.
    std::string ScriptWord;
};

struct TGroupState {
    TDest Dest = TDest::Body;
    // The group is kept as it stands (Dest is then Skip), with the document
    // or, when ParagraphGroup, with the paragraph.
    bool Verbatim = false;
    bool ParagraphGroup = false;
    // The group is an ignorable one of a program the reader does not know:
    // kept with the document before the body, else with the text after it.
    bool Ignorable = false;
    // Where the group's brace stands.
    qsizetype Start = 0;
    // No word or text was met in the group yet.
    bool Fresh = true;
    TCharacter Char;
    TParagraph Para;
    int UnicodeSkip = 1;
    // "listtext" or "pntext" in the group that holds a list's number.
    std::string ListWord;
};

// Destinations whose text is no part of the body.
const std::set<std::string> SkippedDestinations = {
    "pict", "object", "footnote", "fldinst", "revtbl", "rsidtbl", "filetbl", "xmlnstbl", "themedata",
    "colorschememapping", "latentstyles", "datastore", "generator", "nonshppict", "shpinst", "pgdsctbl",
    "mmathPr", "xe", "tc", "bkmkstart", "bkmkend", "template", "docvar",
};

// Groups before the body that are kept as they stand and written back.
const std::set<std::string> VerbatimDestinations = {
    "stylesheet", "info", "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr",
    "footerf", "listtable", "listoverridetable", "defchp", "defpap", "pnseclvl",
};

// What the document loses when a skipped destination is dropped, for the
// reader's report; destinations missing here are named by their word.
const std::map<std::string, QString> DroppedContent = {
    {"pict", QStringLiteral("a picture")}, {"nonshppict", QStringLiteral("a picture")},
    {"shppict", QStringLiteral("a picture")}, {"shp", QStringLiteral("a drawing")},
    {"shpinst", QStringLiteral("a drawing")}, {"object", QStringLiteral("an object")},
    {"header", QStringLiteral("a header")}, {"headerl", QStringLiteral("a header")},
    {"headerr", QStringLiteral("a header")}, {"headerf", QStringLiteral("a header")},
    {"footer", QStringLiteral("a footer")}, {"footerl", QStringLiteral("a footer")},
    {"footerr", QStringLiteral("a footer")}, {"footerf", QStringLiteral("a footer")},
    {"footnote", QStringLiteral("a footnote")}, {"fldinst", QStringLiteral("a field")},
    {"fldrslt", QStringLiteral("a field")},
    {"stylesheet", QStringLiteral("a style sheet")}, {"info", QStringLiteral("document information")},
    {"listtable", QStringLiteral("list definitions")}, {"listoverridetable", QStringLiteral("list definitions")},
    {"pn", QStringLiteral("list numbering")}, {"pnseclvl", QStringLiteral("list numbering")},
    {"revtbl", QStringLiteral("revision marks")}, {"xe", QStringLiteral("index entries")},
    {"tc", QStringLiteral("table-of-contents entries")}, {"bkmkstart", QStringLiteral("bookmarks")},
    {"bkmkend", QStringLiteral("bookmarks")}, {"annotation", QStringLiteral("a comment")},
    {"atnid", QStringLiteral("a comment")}, {"atrfstart", QStringLiteral("a comment")},
    {"atrfend", QStringLiteral("a comment")},
};

// Destinations that hold only bookkeeping of the program that wrote the
// document; dropping them loses nothing the document shows or means.
const std::set<std::string> BookkeepingDestinations = {
    "generator", "rsidtbl", "xmlnstbl", "themedata", "colorschememapping", "latentstyles",
    "datastore", "mmathPr", "pgdsctbl", "filetbl", "template", "docvar", "userprops", "wgrffmtfilter",
    "pgptbl", "passwordhash", "ftnsep", "ftnsepc", "aftnsep", "aftnsepc", "falt", "panose",
};

// Control words of the writing program's bookkeeping: revision ids and view
// settings. They change nothing a reader of the document sees.
const std::set<std::string> BookkeepingWords = {
    "insrsid", "charrsid", "pararsid", "sectrsid", "tblrsid", "styrsid", "delrsid", "rsid", "rsidroot",
    "viewkind", "viewscale", "viewzk", "nouicompat",
};

// Document and section settings, kept in the preamble as written.
const std::set<std::string> DocumentWords = {
    "widowctrl", "hyphauto", "hyphcaps", "hyphconsec", "hyphhotz", "deftab", "deflang", "deflangfe",
    "paperw", "paperh", "margl", "margr", "margt", "margb", "gutter", "landscape", "facingp",
    "margmirror", "pgnstart", "ftnbj", "ftnstart", "ftnrstcont", "ftnnar", "aftnnar", "aftnbj",
    "aftnstart", "enddoc", "endnotes", "fet", "sectd", "sbknone", "sbkpage", "linex", "cols", "colsx",
    "endnhere", "sectlinegrid", "sectdefaultcl", "sftnbj", "pgwsxn", "pghsxn", "marglsxn", "margrsxn",
    "margtsxn", "margbsxn", "headery", "footery", "titlepg", "ltrsect", "rtlsect", "pgnrestart", "pgndec",
    "ltrdoc", "rtldoc", "stshfdbch", "stshfloch", "stshfhich", "stshfbi", "psz", "trackmoves", "trackformatting",
    // Layout options of word processors for the whole document.
    "noxlattoyen", "expshrtn", "noultrlspc", "dntblnsbdb", "nospaceforul", "formshade", "horzdoc",
    "dgmargin", "dghspace", "dgvspace", "dghorigin", "dgvorigin", "dghshow", "dgvshow", "jexpand",
    "splytwnine", "ftnlytwnine", "htmautsp", "nolnhtadjtbl", "useltbaln", "alntblind", "lytcalctblwd",
    "lyttblrtgr", "lnbrkrule", "nobrkwrptbl", "snaptogridincell", "allowfieldendsel", "wrppunct",
    "asianbrkrule", "newtblstyruls", "nogrowautofit", "usenormstyforlist", "noindnmbrts", "felnbrelev",
    "nocxsptable", "indrlsweleven", "noafcnsttbl", "afelev", "utinl", "hwelev", "spltpgpar", "notcvasp",
    "notbrkcnstfrctbl", "notvatxbx", "krnprsnet", "cachedcolbal", "themelang", "themelangfe",
    "themelangcs", "pgbrdrhead", "pgbrdrfoot", "viewbksp", "sectunlocked", "pgnstarts", "pgncont",
    // Defaults for text of other scripts, revision marking, hanging indents.
    "adeflang", "adeff", "revprop", "revbar", "revisions", "notabind", "aendnotes",
};

// The footnote and endnote settings of the document (\ftn...), of its
// endnotes (\aftn...) and of a section (\sftn..., \saftn...): where notes
// go, how they are numbered and where numbering restarts.
bool IsNoteSettingWord(const std::string& word)
{
    static const std::set<std::string> Settings = {"bj", "tj", "start", "rstpg", "restart", "rstcont",
                                                   "nar", "nalc", "nauc", "nrlc", "nruc", "nchi"};
    for (const char* prefix : {"ftn", "aftn", "sftn", "saftn"}) {
        const std::string p(prefix);
        if (word.size() > p.size() && word.compare(0, p.size(), p) == 0 && Settings.count(word.substr(p.size())))
            return true;
    }
    return word == "aenddoc";
}

// Paragraph words Qt has no property for, kept as written; those of
// ParagraphToggles are off with a parameter of 0.
const std::set<std::string> ParagraphWords = {
    "keepn", "widctlpar", "nowidctlpar", "outlinelevel", "s", "sbauto", "saauto", "hyphpar", "faauto",
    "adjustright", "aspalpha", "aspnum", "nooverflow", "noline", "contextualspace", "ltrpar", "rtlpar",
    "ls", "ilvl",
    // The paragraph's background (shown), and a word AbiWord writes in
    // numbered lists that no reader gives a meaning.
    "cbpat", "fn",
};
const std::set<std::string> ParagraphToggles = {"keepn", "noline"};

// Character words Qt has no property for, kept as written.
const std::set<std::string> CharacterWords = {
    "v", "lang", "langfe", "langnp", "langfenp", "noproof", "cs", "kerning", "expnd", "expndtw",
    "charscalex", "rtlch", "ltrch", "loch", "hich", "dbch", "af", "afs", "ab", "ai", "alang", "fcs",
    "cgrid", "outl", "shad", "embo", "impr",
    // Underline colour and character shading (shown), and the space between
    // a border and the text.
    "ulc", "chcbpat", "cb", "brsp",
    // Emphasis marks and text turned in a line (LibreOffice writes them).
    "accnone", "accdot", "acccomma", "acccircle", "accunderdot", "horzvert",
};
const std::set<std::string> CharacterToggles = {"v", "noproof", "ab", "ai", "outl", "shad", "embo", "impr"};

// The underline words and how Qt draws them.
const std::map<std::string, QTextCharFormat::UnderlineStyle> UnderlineWords = {
    {"ul", QTextCharFormat::SingleUnderline}, {"uldb", QTextCharFormat::SingleUnderline},
    {"ulth", QTextCharFormat::SingleUnderline}, {"ulw", QTextCharFormat::SingleUnderline},
    {"uld", QTextCharFormat::DotLine}, {"ulthd", QTextCharFormat::DotLine},
    {"uldash", QTextCharFormat::DashUnderline}, {"ulthdash", QTextCharFormat::DashUnderline},
    {"ulldash", QTextCharFormat::DashUnderline}, {"ulthldash", QTextCharFormat::DashUnderline},
    {"uldashd", QTextCharFormat::DashDotLine}, {"ulthdashd", QTextCharFormat::DashDotLine},
    {"uldashdd", QTextCharFormat::DashDotDotLine}, {"ulthdashdd", QTextCharFormat::DashDotDotLine},
    {"ulwave", QTextCharFormat::WaveUnderline}, {"ulhwave", QTextCharFormat::WaveUnderline},
    {"ululdbwave", QTextCharFormat::WaveUnderline},
};

// The tab words: kinds, leaders.
const std::map<std::string, QTextOption::TabType> TabKinds = {
    {"tql", QTextOption::LeftTab}, {"tqr", QTextOption::RightTab}, {"tqc", QTextOption::CenterTab}, {"tqdec", QTextOption::DelimiterTab},
};
const std::set<std::string> TabLeaders = {"tldot", "tlmdot", "tlhyph", "tlul", "tlth", "tleq"};

// Control words of tables in the body; the reader runs the cells together.
const std::set<std::string> TableWords = {
    "trowd", "cell", "row", "intbl", "cellx", "nestcell", "nestrow", "itap", "nesttableprops",
};

// The words of row and cell properties (\trgaph, \clbrdrb, ...), which
// follow a row's \trowd (\trackmoves and the like are no table's).
bool IsTablePropertyWord(const std::string& word)
{
    return word.rfind("tr", 0) == 0 || word.rfind("cl", 0) == 0;
}

// Words that stand for what the document computes when it is printed.
const std::set<std::string> FieldWords = {"chpgn", "chdate", "chtime", "chftn", "chatn", "chdpl", "chdpa"};

// Words of the document's frame that the reader reads as they are meant:
// the version, character set, code page, default font and \uc.
const std::set<std::string> FrameWords = {"rtf", "ansi", "mac", "pc", "pca", "ansicpg", "deff", "uc"};

// A \* destination that no list names: one of a program the reader does not
// know (AbiWord's {\*\listtag0}, {\*\rdf}), which every other reader skips.
bool IsIgnorableGroupWord(const std::string& word)
{
    return !SkippedDestinations.count(word) && !VerbatimDestinations.count(word) && !DroppedContent.count(word) &&
           !BookkeepingDestinations.count(word) && !TableWords.count(word) && word != "fonttbl" &&
           word != "colortbl" && word != "field";
}

const std::map<std::string, char16_t> SpecialChars = {
    {"tab", u'\t'}, {"line", 0x2028}, {"emdash", 0x2014}, {"endash", 0x2013},
    {"bullet", 0x2022}, {"lquote", 0x2018}, {"rquote", 0x2019}, {"ldblquote", 0x201C},
    {"rdblquote", 0x201D}, {"emspace", 0x2003}, {"enspace", 0x2002}, {"qmspace", 0x2005},
    {"zwj", 0x200D}, {"zwnj", 0x200C}, {"zwbo", 0x200B}, {"zwnbo", 0xFEFF}, {"ltrmark", 0x200E},
    {"rtlmark", 0x200F},
};

// The code page of a font's \fcharset; 0 when the document's own applies.
int CodePageOfCharset(int charset)
{
    static const std::map<int, int> CodePages = {
        {77, 10000}, {128, 932}, {129, 949}, {130, 1361}, {134, 936}, {136, 950}, {161, 1253},
        {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256}, {186, 1257}, {204, 1251}, {222, 874},
        {238, 1250},
    };
    const auto found = CodePages.find(charset);
    return found == CodePages.end() ? 0 : found->second;
}

// A control word as the document writes it ("\\tx720", "\\froman").
QByteArray AsWritten(const std::string& word, bool hasParam, int param)
{
    return '\\' + QByteArray::fromStdString(word) + (hasParam ? QByteArray::number(param) : QByteArray());
}

// The words that choose the script (and the text's direction) that the
// associated-font words after them apply to, as word processors read them:
// \rtlch\af7 names the font of right-to-left scripts, \dbch\af7 that of
// double-byte ones, and \af7 after none of them (or after \loch, \hich,
// \ltrch) that of the others. A group starts with none chosen, as does
// \plain.
const std::set<std::string> ScriptWords = {"loch", "hich", "dbch", "ltrch", "rtlch"};
const std::set<std::string> AssociatedWords = {"af", "afs", "ab", "ai", "alang"};

// An associated-font word is kept under the script word read before it in
// its group ("rtlch\\af"), and so written back after it.
std::string AssociatedKey(const std::string& script, const std::string& word)
{
    return script.empty() ? word : script + '\\' + word;
}

// Kept words as written: the others sorted, then the associated-font words
// after their script word ("\rtlch\af7\afs24"), then the script and
// direction words in force, so that a reader applies each to what it did.
QString WordsText(const TWords& words)
{
    QString text;
    QString associated;
    QString scripts;
    std::string script;
    for (const auto& [word, value] : words) {
        const QString written = QString::fromLatin1(AsWritten(word, value != NoParam, value));
        const size_t slash = word.find('\\');
        if (slash != std::string::npos) {
            // One script word before all of its own.
            if (word.compare(0, slash, script) != 0) {
                script = word.substr(0, slash);
                associated += written;
            } else {
                associated += written.mid(static_cast<qsizetype>(slash) + 1);
            }
        } else if (ScriptWords.count(word)) {
            scripts += written;
        } else {
            text += written;
        }
    }
    return text + associated + scripts;
}

// Kept words of which one undoes the others: the text's direction, the
// paragraph's direction, widow control and the script that follows. Only
// the last one set is kept, since the words are written back sorted.
const std::vector<std::set<std::string>> ExclusiveWords = {
    {"ltrch", "rtlch"}, {"ltrpar", "rtlpar"}, {"widctlpar", "nowidctlpar"}, {"loch", "hich", "dbch"},
};

void SetWord(TWords& words, const std::string& word, bool hasParam, int param, bool toggle)
{
    if (toggle && hasParam && param == 0) {
        words.erase(word);
        return;
    }
    for (const std::set<std::string>& group : ExclusiveWords)
        if (group.count(word))
            for (const std::string& other : group)
                words.erase(other);
    words[word] = toggle || !hasParam ? NoParam : param;
}

// The colour of a colour-table index that a word such as \cbpatN or
// \highlightN names; 0 stands for none.
QColor ColorAt(const std::vector<QColor>& colors, int index)
{
    return index > 0 && index < static_cast<int>(colors.size()) ? colors[static_cast<size_t>(index)] : QColor();
}

// The parameter of a kept word; NoParam when it is not there or has none.
int WordValue(const TWords& words, const char* word)
{
    const auto found = words.find(word);
    return found == words.end() ? NoParam : found->second;
}

QTextBlockFormat BlockFormatOf(const TParagraph& p, const std::vector<QColor>& colors)
{
    QTextBlockFormat format;
    format.setAlignment(p.Align);
    if (p.Left != 0)
        format.setLeftMargin(p.Left / TwipsPerPixel);
    if (p.Right != 0)
        format.setRightMargin(p.Right / TwipsPerPixel);
    if (p.First != 0)
        format.setTextIndent(p.First / TwipsPerPixel);
    if (p.Before != 0)
        format.setTopMargin(p.Before / TwipsPerPixel);
    if (p.After != 0)
        format.setBottomMargin(p.After / TwipsPerPixel);
    if (p.Line < 0)
        format.setLineHeight(-p.Line / TwipsPerPixel, QTextBlockFormat::FixedHeight);
    else if (p.Line > 0 && p.LineMultiple)
        format.setLineHeight(p.Line * 100.0 / 240, QTextBlockFormat::ProportionalHeight);
    else if (p.Line > 0)
        format.setLineHeight(p.Line / TwipsPerPixel, QTextBlockFormat::MinimumHeight);
    if (p.Keep)
        format.setNonBreakableLines(true);
    const QColor background = ColorAt(colors, WordValue(p.Words, "cbpat"));
    if (background.isValid())
        format.setBackground(background);
    if (!p.Tabs.isEmpty()) {
        format.setProperty(RtfProperty::TabStops, QString::fromLatin1(p.Tabs));
        // The layout measures tab stops from where the first line starts
        // (in 64 bits: the words' values may be as large as an int holds).
        QList<QTextOption::Tab> tabs;
        const long long start = static_cast<long long>(p.Left) + p.First;
        for (const auto& [position, kind] : p.TabList)
            if (position > start)
                tabs.append(QTextOption::Tab(static_cast<double>(position - start) / TwipsPerPixel, kind,
                                             kind == QTextOption::DelimiterTab ? QChar(u'.') : QChar()));
        format.setTabPositions(tabs);
    }
    // The numbering group before the words, as word processors write it:
    // readers that take the last of {\*\pn} and \lsN would otherwise number
    // the list by the group (LibreOffice then bullets AbiWord's numbered
    // lists).
    if (!p.Words.empty() || !p.Numbering.isEmpty())
        format.setProperty(RtfProperty::ParagraphWords, QString::fromLatin1(p.Numbering) + WordsText(p.Words));
    return format;
}

class TRtfParser {
public:
    TRtfParser(const QByteArray& rtf, QTextDocument& document) : Rtf(rtf), Doc(document), Cursor(&document) {}

    void Start()
    {
        if (!Rtf.startsWith("{\\rtf"))
            throw std::runtime_error("The text is no rich text.");
        // Nothing of a document read into it before stays: its text, the
        // parts kept for writing back, its tab width.
        Doc.clear();
        SetRtfTables(Doc, TRtfTables());
        SetDefaultTab();
        // No undo steps for the reading: the user's first undo finds none.
        Doc.setUndoRedoEnabled(false);
        // Without a colour table no text waits for one.
        ColorTableRead = !Rtf.contains("\\colortbl");
        Cursor = QTextCursor(&Doc);
    }

    // Reads on from Pos over at least maxBytes (or to the end); true at the end.
    bool Step(qsizetype maxBytes)
    {
        const qsizetype stop = maxBytes >= Rtf.size() - Pos ? Rtf.size() : Pos + maxBytes;
        while (Pos < stop) {
            const char ch = Rtf[Pos];
            if (Depth == 0 && Pos > 0) {
                // Only blanks and NUL bytes may follow the closing brace.
                if (ch != ' ' && ch != '\r' && ch != '\n' && ch != '\0' && ch != '\t')
                    throw std::runtime_error("Text follows the end of the document.");
                ++Pos;
                continue;
            }
            if (ch == '{') {
                Flush();
                NoDestination();
                States.push_back(States.empty() ? TGroupState() : States.back());
                State().Char.ScriptWord.clear();
                State().Start = Pos;
                State().Fresh = true;
                ++Depth;
                ++Pos;
            } else if (ch == '}') {
                Flush();
                if (Depth == 0)
                    throw std::runtime_error("A group is closed that was never opened.");
                EndGroup();
                ++Pos;
            } else if (ch == '\\') {
                ++Pos;
                ControlWord();
            } else if (ch == '\r' || ch == '\n') {
                ++Pos;
            } else {
                Text(ch);
                ++Pos;
            }
        }
        if (Pos < Rtf.size())
            return false;
        if (Depth != 0)
            throw std::runtime_error("The document ends inside a group.");
        // The last "}" flushed the text; nothing may follow it. Groups after
        // the last text stay with the last paragraph.
        KeepPendingGroupsWithBlock();
        ColorTextReadBeforeTheTable();
        SetRtfTables(Doc, Tables);
        SetDefaultTab();
        Doc.setUndoRedoEnabled(true);
        return true;
    }

    qsizetype Position() const { return Pos; }

    // Tab stops every \deftab twips (half an inch unless the document says
    // otherwise), as the document is laid out elsewhere.
    void SetDefaultTab()
    {
        QTextOption option = Doc.defaultTextOption();
        option.setTabStopDistance(DefaultTab / TwipsPerPixel);
        Doc.setDefaultTextOption(option);
    }

    // What the document loses, once each, in the order met.
    QStringList Dropped;

private:
    TGroupState& State() { return States.back(); }

    void Drop(const QString& what)
    {
        if (!Dropped.contains(what))
            Dropped.append(what);
    }

    void DropDestination(const std::string& word)
    {
        const auto known = DroppedContent.find(word);
        Drop(known != DroppedContent.end() ? known->second
                                           : QStringLiteral("\\%1 content").arg(QString::fromStdString(word)));
    }

    // Names the words no list holds in one entry of the report.
    void DropUnknown(const QString& word)
    {
        if (UnknownWords.contains(word))
            return;
        UnknownWords.append(word);
        // Every word, or the first ten and how many more.
        const qsizetype shown = std::min<qsizetype>(UnknownWords.size(), 10);
        const QString entry =
            QStringLiteral("unknown control words (%1%2)")
                .arg(QStringList(UnknownWords.mid(0, shown)).join(QStringLiteral(", ")),
                     UnknownWords.size() > shown ? QStringLiteral(" and %1 more").arg(UnknownWords.size() - shown)
                                                 : QString());
        if (UnknownEntry < 0) {
            UnknownEntry = static_cast<int>(Dropped.size());
            Dropped.append(entry);
        } else {
            Dropped[UnknownEntry] = entry;
        }
    }

    // A \* that no control word follows hides what follows it.
    void NoDestination()
    {
        if (StarPending) {
            StarPending = false;
            Drop(QStringLiteral("a \\* group without a destination word"));
        }
    }

    void EndGroup()
    {
        // The last paragraph, when no text follows its \par, takes the
        // document's last paragraph words.
        if (States.size() == 1 && Cursor.block().length() <= 1)
            ApplyBlockFormat();
        const TGroupState closing = std::move(States.back());
        States.pop_back();
        StarPending = false;
        --Depth;
        if (closing.Dest == TDest::FontTable && !States.empty() && States.back().Dest != TDest::FontTable)
            StoreFontName();
        if (closing.Dest == TDest::ColorTable && !States.empty() && States.back().Dest != TDest::ColorTable)
            ColorTableRead = true;
        if (closing.Dest == TDest::Skip && !States.empty() && States.back().Dest == TDest::FontTable)
            KeepFontGroup(Rtf.mid(closing.Start, Pos + 1 - closing.Start));
        if (closing.Verbatim && (States.empty() || !States.back().Verbatim)) {
            const QByteArray group = Rtf.mid(closing.Start, Pos + 1 - closing.Start);
            if (closing.ParagraphGroup && !States.empty())
                States.back().Para.Numbering = group;
            else if (closing.Ignorable && BodyStarted)
                PendingGroups.append(group);
            else
                Tables.Preamble.append(group);
        }
        SkipCount = 0;
    }

    void ControlWord()
    {
        if (Pos >= Rtf.size())
            throw std::runtime_error("The document ends after a backslash.");
        const char ch = Rtf[Pos];
        if (!IsLetter(ch)) {
            ++Pos;
            ControlSymbol(ch);
            return;
        }
        const qsizetype start = Pos;
        while (Pos < Rtf.size() && IsLetter(Rtf[Pos]))
            ++Pos;
        const std::string word(Rtf.constData() + start, static_cast<size_t>(Pos - start));
        bool hasParam = false;
        long long param = 0;
        bool negative = false;
        if (Pos < Rtf.size() && Rtf[Pos] == '-' && Pos + 1 < Rtf.size() && IsDigit(Rtf[Pos + 1])) {
            negative = true;
            ++Pos;
        }
        int digits = 0;
        while (Pos < Rtf.size() && IsDigit(Rtf[Pos])) {
            if (++digits <= 10)
                param = param * 10 + (Rtf[Pos] - '0');
            hasParam = true;
            ++Pos;
        }
        if (negative)
            param = -param;
        if (Pos < Rtf.size() && Rtf[Pos] == ' ')
            ++Pos;
        Word(word, hasParam,
             static_cast<int>(std::max<long long>(INT32_MIN + 1, std::min<long long>(INT32_MAX, param))));
    }

    static bool IsLetter(char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }
    static bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

    void ControlSymbol(char ch)
    {
        if (ch == '*') {
            Flush();
            // The destination's word follows; it says what is dropped.
            if (State().Dest != TDest::Skip)
                StarPending = true;
            State().Dest = TDest::Skip;
            return;
        }
        NoDestination();
        if (ch == '\'') {
            if (Pos + 2 > Rtf.size())
                throw std::runtime_error("The document ends inside \\'.");
            bool ok = false;
            const int value = QByteArray(Rtf.constData() + Pos, 2).toInt(&ok, 16);
            if (!ok)
                throw std::runtime_error("Bad hexadecimal character.");
            Pos += 2;
            Text(static_cast<char>(value));
            return;
        }
        if (SkipCount > 0) {
            --SkipCount;
            return;
        }
        switch (ch) {
        case '\\':
        case '{':
        case '}':
            Text(ch, true);
            break;
        case '~':
            Unicode(0xA0);
            break;
        case '_':
            Unicode(0x2011);
            break;
        case '-':
            Unicode(0xAD);
            break;
        case '\r':
        case '\n':
            Word("par", false, 0);
            break;
        default:
            if (State().Dest == TDest::Body)
                DropUnknown(QStringLiteral("\\") + QLatin1Char(ch));
            break;
        }
    }

    void Word(const std::string& word, bool hasParam, int param)
    {
        if (word == "bin") {
            Flush();
            NoDestination();
            if (State().Dest != TDest::Skip && param > 0)
                Drop(QStringLiteral("binary data"));
            Pos += std::max(0, param);
            return;
        }
        TGroupState& st = State();
        const bool fresh = st.Fresh && Depth >= 2;
        if (StarPending) {
            StarPending = false;
            if (VerbatimDestinations.count(word) && fresh) {
                st.Verbatim = true;
            } else if (word == "pn" && fresh && States.size() >= 2 && States[States.size() - 2].Dest == TDest::Body) {
                st.Verbatim = true;
                st.ParagraphGroup = true;
            } else if (fresh && IsIgnorableGroupWord(word) && States.size() >= 2 &&
                       States[States.size() - 2].Dest == TDest::Body) {
                // A destination of a program the reader does not know: its
                // readers skip it, so it is kept as it stands.
                st.Verbatim = true;
                st.Ignorable = true;
            } else if (!BookkeepingDestinations.count(word)) {
                DropDestination(word);
            }
        }
        if (st.Dest == TDest::Skip)
            return;
        st.Fresh = false;
        if (SkipCount > 0 && word != "u") {
            --SkipCount;
            return;
        }
        // Characters count in the font table as in the body.
        if (word == "u") {
            int unit = param;
            if (unit < 0)
                unit += 65536;
            if (SkipCount > 0)
                SkipCount = 0;
            Unicode(static_cast<char16_t>(unit & 0xFFFF));
            SkipCount = st.UnicodeSkip;
            return;
        }
        if (word == "uc") {
            st.UnicodeSkip = std::max(0, param);
            return;
        }
        const auto special = SpecialChars.find(word);
        if (special != SpecialChars.end()) {
            Unicode(special->second);
            return;
        }
        if (word == "fonttbl" || word == "colortbl") {
            Flush();
            if (!fresh)
                Drop(QStringLiteral("a %1 table outside a group of its own")
                         .arg(word == "fonttbl" ? QStringLiteral("font") : QStringLiteral("colour")));
            st.Dest = word == "fonttbl" ? TDest::FontTable : TDest::ColorTable;
            return;
        }
        if (VerbatimDestinations.count(word) && fresh && st.Dest == TDest::Body) {
            Flush();
            st.Dest = TDest::Skip;
            st.Verbatim = true;
            return;
        }
        if (SkippedDestinations.count(word) || VerbatimDestinations.count(word)) {
            Flush();
            if (!BookkeepingDestinations.count(word))
                DropDestination(word);
            st.Dest = TDest::Skip;
            return;
        }
        if (st.Dest == TDest::FontTable) {
            FontTableWord(word, hasParam, param);
            return;
        }
        if (st.Dest == TDest::ColorTable) {
            // Theme words beside the colour's own values change nothing.
            if (word == "red")
                Rgb[0] = param;
            else if (word == "green")
                Rgb[1] = param;
            else if (word == "blue")
                Rgb[2] = param;
            HasRgb = true;
            return;
        }
        Flush();
        if (FrameWords.count(word)) {
            if (word == "ansicpg")
                Tables.CodePage = param;
            else if (word == "deff")
                Tables.DefaultFont = param;
            return;
        }
        if (BookkeepingWords.count(word))
            return;
        if (DocumentWords.count(word) || IsNoteSettingWord(word)) {
            if (word == "deftab" && param > 0)
                DefaultTab = param;
            Tables.Preamble.append(AsWritten(word, hasParam, param));
            return;
        }
        if (word == "listtext" || word == "pntext") {
            // The list's number or bullet, shown as text and written back in
            // its group.
            st.ListWord = word;
            return;
        }
        if (word == "pard")
            BodyStarted = true;
        if (ParagraphWord(st.Para, word, hasParam, param) || CharacterWord(st.Char, word, hasParam, param))
            return;
        if (word == "itap" && param == 0)
            return;  // not in a table
        if (TableWords.count(word) || (TableSeen && IsTablePropertyWord(word))) {
            TableSeen = true;
            Drop(QStringLiteral("a table"));
            // Shown apart at least: cells end in a tab, rows in a paragraph.
            if (word == "cell" || word == "nestcell")
                Unicode(u'\t');
            else if (word == "row" || word == "nestrow")
                NewParagraph();
            return;
        }
        if (word == "par") {
            NewParagraph();
        } else if (word == "page" || word == "sect" || word == "column") {
            Drop(QStringLiteral("page or section breaks"));
            NewParagraph();
        } else if (FieldWords.count(word) || word == "field" || word == "fldrslt") {
            // A field's result is read as text; its instruction is skipped.
            Drop(QStringLiteral("a field"));
        } else if (word.rfind("brdr", 0) == 0 || word == "box") {
            Drop(QStringLiteral("borders"));
        } else {
            DropUnknown(QStringLiteral("\\") + QString::fromStdString(word));
        }
    }

    void FontTableWord(const std::string& word, bool hasParam, int param)
    {
        if (word == "f" && hasParam) {
            StoreFontName();
            TableFont = param;
            FontWords.clear();
            FontAfterName.clear();
            FontCodePage = 0;
            return;
        }
        if (word == "fcharset")
            FontCodePage = CodePageOfCharset(param);
        else if (word == "cpg" && param > 0)
            FontCodePage = param;
        // The font's family, character set and pitch are written back as read.
        FontWords.append(AsWritten(word, hasParam, param));
    }

    // Applies a paragraph word; false when word is none.
    bool ParagraphWord(TParagraph& p, const std::string& word, bool hasParam, int param)
    {
        if (word == "pard") {
            p = TParagraph();
        } else if (word == "ql") {
            p.Align = Qt::AlignLeft;
        } else if (word == "qc") {
            p.Align = Qt::AlignHCenter;
        } else if (word == "qr") {
            p.Align = Qt::AlignRight;
        } else if (word == "qj") {
            p.Align = Qt::AlignJustify;
        } else if (word == "li" || word == "lin") {
            p.Left = param;
        } else if (word == "ri" || word == "rin") {
            p.Right = param;
        } else if (word == "fi") {
            p.First = param;
        } else if (word == "sb") {
            p.Before = param;
        } else if (word == "sa") {
            p.After = param;
        } else if (word == "sl") {
            p.Line = param;
        } else if (word == "slmult") {
            p.LineMultiple = param != 0;
        } else if (word == "keep") {
            p.Keep = !hasParam || param != 0;
        } else if (TabKinds.count(word)) {
            p.TabPending.append(AsWritten(word, false, 0));
            p.TabKind = TabKinds.at(word);
        } else if (TabLeaders.count(word)) {
            p.TabPending.append(AsWritten(word, false, 0));
        } else if (word == "tx" || word == "tb") {
            p.Tabs.append(p.TabPending + AsWritten(word, true, param));
            if (word == "tx")
                p.TabList.emplace_back(param, p.TabKind);
            p.TabPending.clear();
            p.TabKind = QTextOption::LeftTab;
        } else if (ParagraphWords.count(word)) {
            SetWord(p.Words, word, hasParam, param, ParagraphToggles.count(word) > 0);
        } else {
            return false;
        }
        return true;
    }

    // Applies a character word; false when word is none.
    bool CharacterWord(TCharacter& c, const std::string& word, bool hasParam, int param)
    {
        const bool on = !hasParam || param != 0;
        if (word == "plain") {
            c = TCharacter();
        } else if (word == "b") {
            c.Bold = on;
        } else if (word == "i") {
            c.Italic = on;
        } else if (UnderlineWords.count(word)) {
            c.Underline = on ? word : std::string();
        } else if (word == "ulnone") {
            c.Underline.clear();
        } else if (word == "strike" || word == "striked") {
            c.Strike = on;
        } else if (word == "fs") {
            c.HalfPoints = hasParam && param > 0 ? param : 24;
        } else if (word == "f") {
            c.Font = hasParam ? param : -1;
        } else if (word == "cf") {
            c.Color = param;
        } else if (word == "highlight") {
            c.Highlight = param;
        } else if (word == "super") {
            c.Script = on ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignNormal;
        } else if (word == "sub") {
            c.Script = on ? QTextCharFormat::AlignSubScript : QTextCharFormat::AlignNormal;
        } else if (word == "nosupersub") {
            c.Script = QTextCharFormat::AlignNormal;
        } else if (word == "up") {
            c.Raise = hasParam ? param : 6;
        } else if (word == "dn") {
            c.Raise = -(hasParam ? param : 6);
        } else if (word == "scaps") {
            c.Caps = on ? QFont::SmallCaps : QFont::MixedCase;
        } else if (word == "caps") {
            c.Caps = on ? QFont::AllUppercase : QFont::MixedCase;
        } else if (AssociatedWords.count(word)) {
            SetWord(c.Words, AssociatedKey(c.ScriptWord, word), hasParam, param, CharacterToggles.count(word) > 0);
        } else if (CharacterWords.count(word)) {
            if (ScriptWords.count(word))
                c.ScriptWord = word;
            SetWord(c.Words, word, hasParam, param, CharacterToggles.count(word) > 0);
        } else {
            return false;
        }
        return true;
    }

    void Text(char ch, bool escaped = false)
    {
        NoDestination();
        if (SkipCount > 0) {
            --SkipCount;
            return;
        }
        TGroupState& st = State();
        if (st.Dest == TDest::Skip)
            return;
        st.Fresh = false;
        if (st.Dest == TDest::FontTable) {
            if (ch == ';' && !escaped)
                StoreFontName();
            else
                FontBytes.append(ch);
            return;
        }
        if (st.Dest == TDest::ColorTable) {
            if (ch == ';') {
                Tables.Colors.push_back(HasRgb ? QColor(Clamp(Rgb[0]), Clamp(Rgb[1]), Clamp(Rgb[2])) : QColor());
                Rgb[0] = Rgb[1] = Rgb[2] = 0;
                HasRgb = false;
            }
            return;
        }
        Bytes.append(ch);
    }

    static int Clamp(int value) { return std::max(0, std::min(255, value)); }

    void Unicode(char16_t unit)
    {
        if (State().Dest == TDest::FontTable) {
            FlushFontBytes();
            FontName.append(QChar(unit));
        }
        if (State().Dest != TDest::Body)
            return;
        State().Fresh = false;
        FlushBytes();
        Pending.append(QChar(unit));
    }

    // A font name's \'hh bytes, decoded together: a character of a
    // double-byte code page takes two of them.
    void FlushFontBytes()
    {
        if (FontBytes.isEmpty())
            return;
        FontName += DecodeCodePage(FontBytes, FontCodePage > 0 ? FontCodePage : Tables.CodePage);
        FontBytes.clear();
    }

    // Ends the font entry being read; one that names no font is kept too
    // (other words of the document, such as \af, may refer to it).
    void StoreFontName()
    {
        FlushFontBytes();
        const QString name = FontName.trimmed();
        FontName.clear();
        if (TableFont >= 0) {
            Tables.Fonts[TableFont] = TRtfFont{name, FontWords, FontAfterName};
            FontCodePages[TableFont] = FontCodePage;
        }
        TableFont = -1;
    }

    // A group inside a font entry ({\*\falt Courier New}, {\*\panose ...}),
    // kept as it stands before or after the font's name.
    void KeepFontGroup(const QByteArray& group)
    {
        if (TableFont < 0)
            return;
        FlushFontBytes();
        if (FontName.trimmed().isEmpty())
            FontWords.append(group);
        else
            FontAfterName.append(group);
    }

    int CurrentFont() const { return States.back().Char.Font >= 0 ? States.back().Char.Font : Tables.DefaultFont; }

    void FlushBytes()
    {
        if (Bytes.isEmpty())
            return;
        const auto font = FontCodePages.find(CurrentFont());
        Pending += DecodeCodePage(Bytes, font != FontCodePages.end() && font->second > 0 ? font->second : Tables.CodePage);
        Bytes.clear();
    }

    // The text's colour: \cfN's entry of the colour table; \cf0 and text
    // without \cf take entry 0, which is black when the table says so (else
    // the automatic colour). A \cfN that names no colour (the automatic one,
    // or a number past the table's end) is kept as written.
    void SetForeground(QTextCharFormat& format, int color) const
    {
        const int index = color == NoParam ? 0 : color;
        const QColor foreground = index >= 0 && index < static_cast<int>(Tables.Colors.size())
                                      ? Tables.Colors[static_cast<size_t>(index)]
                                      : QColor();
        if (foreground.isValid())
            format.setForeground(foreground);
        else if (color != NoParam)
            format.setProperty(RtfProperty::ColorReference, color);
    }

    // Text read before the colour table takes its colour from the table,
    // which holds for the whole document wherever it stands: its \cf is
    // written back as it stood, and read so again.
    void ColorTextReadBeforeTheTable()
    {
        if (!ColorsPending)
            return;
        const auto colored = [this](QTextCharFormat format) {
            const int color = format.property(RtfProperty::ColorBeforeTable).toInt();
            format.clearProperty(RtfProperty::ColorBeforeTable);
            SetForeground(format, color);
            return format;
        };
        struct TRun {
            int Start;
            int End;
            QTextCharFormat Format;
        };
        std::vector<TRun> runs;
        std::vector<std::pair<int, QTextCharFormat>> blocks;
        for (QTextBlock block = Doc.begin(); block.isValid(); block = block.next()) {
            if (block.charFormat().hasProperty(RtfProperty::ColorBeforeTable))
                blocks.emplace_back(block.position(), colored(block.charFormat()));
            for (auto it = block.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().hasProperty(RtfProperty::ColorBeforeTable))
                    runs.push_back(TRun{it.fragment().position(), it.fragment().position() + it.fragment().length(),
                                        colored(it.fragment().charFormat())});
        }
        QTextCursor cursor(&Doc);
        for (const auto& [position, format] : blocks) {
            cursor.setPosition(position);
            cursor.setBlockCharFormat(format);
        }
        for (const TRun& run : runs) {
            cursor.setPosition(run.Start);
            cursor.setPosition(run.End, QTextCursor::KeepAnchor);
            cursor.setCharFormat(run.Format);
        }
    }

    QTextCharFormat CharFormat() const
    {
        const TCharacter& c = States.back().Char;
        QTextCharFormat format;
        const int fontIndex = CurrentFont();
        const auto font = Tables.Fonts.find(fontIndex);
        if (font != Tables.Fonts.end() && !font->second.Name.isEmpty())
            format.setFontFamilies(QStringList{font->second.Name});
        // Also a number the table lacks, which the writer writes back as it is.
        format.setProperty(RtfProperty::FontIndex, fontIndex);
        format.setFontPointSize(c.HalfPoints / 2.0);
        format.setFontWeight(c.Bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(c.Italic);
        format.setFontUnderline(!c.Underline.empty());
        if (!c.Underline.empty() && c.Underline != "ul") {
            format.setUnderlineStyle(UnderlineWords.at(c.Underline));
            format.setProperty(RtfProperty::Underline, QString::fromStdString(c.Underline));
        } else if (c.Underline.empty() && c.Words.count("v")) {
            // Hidden text is shown dotted, as word processors show it; the
            // empty underline word keeps it not underlined.
            format.setUnderlineStyle(QTextCharFormat::DotLine);
            format.setProperty(RtfProperty::Underline, QString());
        }
        format.setFontStrikeOut(c.Strike);
        if (ColorTableRead) {
            SetForeground(format, c.Color);
        } else {
            format.setProperty(RtfProperty::ColorBeforeTable, c.Color);
            ColorsPending = true;
        }
        // \highlight over shading (\chcbpat), over \cb; the kept words are
        // written back as they stand.
        QColor background = ColorAt(Tables.Colors, c.Highlight);
        if (!background.isValid()) {
            background = ColorAt(Tables.Colors, WordValue(c.Words, "chcbpat"));
            if (!background.isValid())
                background = ColorAt(Tables.Colors, WordValue(c.Words, "cb"));
            if (background.isValid())
                format.setProperty(RtfProperty::BackgroundKept, true);
        }
        if (background.isValid())
            format.setBackground(background);
        const QColor underline = ColorAt(Tables.Colors, WordValue(c.Words, "ulc"));
        if (underline.isValid())
            format.setUnderlineColor(underline);
        if (c.Script != QTextCharFormat::AlignNormal)
            format.setVerticalAlignment(c.Script);
        if (c.Raise != 0) {
            format.setProperty(RtfProperty::Raise, c.Raise);
            format.setBaselineOffset(c.Raise * 100.0 / c.HalfPoints);
        }
        if (c.Caps != QFont::MixedCase)
            format.setFontCapitalization(c.Caps);
        if (!c.Words.empty())
            format.setProperty(RtfProperty::CharacterWords, WordsText(c.Words));
        if (!States.back().ListWord.empty())
            format.setProperty(RtfProperty::ListText, QString::fromStdString(States.back().ListWord));
        return format;
    }

    void ApplyBlockFormat()
    {
        QTextBlockFormat format = BlockFormatOf(States.back().Para, Tables.Colors);
        const QVariant endGroups = Cursor.blockFormat().property(RtfProperty::EndGroups);
        if (endGroups.isValid())
            format.setProperty(RtfProperty::EndGroups, endGroups);
        if (Cursor.blockFormat() != format)
            Cursor.setBlockFormat(format);
    }

    // The format text typed at a paragraph's start takes: the paragraph's
    // first characters', without a list's marker.
    QTextCharFormat BlockCharFormat() const
    {
        QTextCharFormat format = CharFormat();
        format.clearProperty(RtfProperty::ListText);
        return format;
    }

    // The document's first paragraph takes the format of what starts it (a
    // list's marker aside), as each later one takes it from the \par that
    // opens it.
    void StartDocument()
    {
        if (DocumentStarted)
            return;
        DocumentStarted = true;
        Cursor.setBlockCharFormat(BlockCharFormat());
    }

    void Flush()
    {
        FlushBytes();
        if (Pending.isEmpty())
            return;
        BodyStarted = true;
        ApplyBlockFormat();
        // A list's marker is what a list group gives at the paragraph's
        // start, up to its first tab, as the writer writes it back.
        QTextCharFormat format = CharFormat();
        // Ignorable groups go with the first text after them.
        if (!PendingGroups.isEmpty())
            format.setProperty(RtfProperty::Groups, QString::fromLatin1(PendingGroups));
        PendingGroups.clear();
        if (ListTextOpen && format.hasProperty(RtfProperty::ListText)) {
            const qsizetype tab = Pending.indexOf(QLatin1Char('\t'));
            if (tab >= 0) {
                Cursor.insertText(Pending.left(tab + 1), format);
                Pending.remove(0, tab + 1);
                ListTextOpen = false;
                format.clearProperty(RtfProperty::ListText);
                format.clearProperty(RtfProperty::Groups);
            }
        } else {
            ListTextOpen = false;
            format.clearProperty(RtfProperty::ListText);
        }
        if (!Pending.isEmpty()) {
            if (!format.hasProperty(RtfProperty::ListText))
                StartDocument();
            Cursor.insertText(Pending, format);
        }
        Pending.clear();
    }

    // Ignorable groups that no text followed stay with the paragraph, before
    // its end.
    void KeepPendingGroupsWithBlock()
    {
        if (PendingGroups.isEmpty())
            return;
        if (!States.empty())
            ApplyBlockFormat();
        QTextBlockFormat format = Cursor.blockFormat();
        format.setProperty(RtfProperty::EndGroups, QString::fromLatin1(PendingGroups));
        Cursor.setBlockFormat(format);
        PendingGroups.clear();
    }

    void NewParagraph()
    {
        BodyStarted = true;
        KeepPendingGroupsWithBlock();
        ApplyBlockFormat();
        StartDocument();
        Cursor.insertBlock(QTextBlockFormat(), BlockCharFormat());
        ListTextOpen = true;
    }

    const QByteArray Rtf;
    QTextDocument& Doc;
    QTextCursor Cursor;
    qsizetype Pos = 0;
    int Depth = 0;
    std::vector<TGroupState> States;
    int SkipCount = 0;
    bool StarPending = false;
    int DefaultTab = 720;
    bool TableSeen = false;  // a table word was met: \tr... and \cl... are its
    // A paragraph or text was met: ignorable groups stand in the body.
    bool BodyStarted = false;
    // The first paragraph has the format typed text takes at its start.
    bool DocumentStarted = false;
    // Ignorable groups waiting for the text after them.
    QByteArray PendingGroups;
    TRtfTables Tables;
    std::map<int, int> FontCodePages;
    int TableFont = -1;
    QString FontName;
    QByteArray FontBytes;
    QByteArray FontWords;
    QByteArray FontAfterName;
    int FontCodePage = 0;
    int Rgb[3] = {0, 0, 0};
    bool HasRgb = false;
    // The colour table was read (or the document has none); text read before
    // it waits for its colours.
    bool ColorTableRead = false;
    // (Set where a format is made.)
    mutable bool ColorsPending = false;
    QByteArray Bytes;
    QString Pending;
    // No text but a list's marker without its tab is in the paragraph yet.
    bool ListTextOpen = true;
    QStringList UnknownWords;
    int UnknownEntry = -1;
};
}

TRtfTables RtfTablesOf(const QTextDocument& document)
{
    return document.property("rtfTables").value<TRtfTables>();
}

void SetRtfTables(QTextDocument& document, const TRtfTables& tables)
{
    document.setProperty("rtfTables", QVariant::fromValue(tables));
}

QString DecodeCodePage(const QByteArray& bytes, int codePage)
{
    if (codePage == 1252 || codePage <= 0) {
        QString text;
        text.reserve(bytes.size());
        for (const char ch : bytes) {
            const auto byte = static_cast<unsigned char>(ch);
            text.append(QChar(byte >= 0x80 && byte < 0xA0 ? Cp1252High[byte - 0x80] : char16_t(byte)));
        }
        return text;
    }
    if (codePage == 65001)
        return QString::fromUtf8(bytes);
    // Control characters are themselves in every Windows code page (and never
    // the second byte of a double-byte character), though some converters
    // map them otherwise (0x1A as U+001C for Shift-JIS): they are taken as
    // they are, the bytes between them decoded.
    const auto isControl = [](char ch) { return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F; };
    if (std::any_of(bytes.begin(), bytes.end(), isControl)) {
        QString text;
        qsizetype start = 0;
        for (qsizetype i = 0; i <= bytes.size(); ++i)
            if (i == bytes.size() || isControl(bytes[i])) {
                if (i > start)
                    text += DecodeCodePage(bytes.mid(start, i - start), codePage);
                if (i < bytes.size())
                    text += QChar(static_cast<char16_t>(static_cast<unsigned char>(bytes[i])));
                start = i + 1;
            }
        return text;
    }
    const QByteArray name = "windows-" + QByteArray::number(codePage);
    QStringDecoder decoder(name.constData());
    if (!decoder.isValid()) {
        const QByteArray cpName = "cp" + QByteArray::number(codePage);
        decoder = QStringDecoder(cpName.constData());
    }
    if (decoder.isValid())
        return decoder.decode(bytes);
    return QString::fromLatin1(bytes);
}

struct TRtfReader::TImpl {
    TImpl(const QByteArray& rtf, QTextDocument& document) : Parser(rtf, document), Doc(document) {}
    TRtfParser Parser;
    QTextDocument& Doc;
    bool Started = false;
    bool Done = false;
    QString Error;
};

TRtfReader::TRtfReader(const QByteArray& rtf, QTextDocument& document) : Impl(std::make_unique<TImpl>(rtf, document))
{
}

TRtfReader::~TRtfReader() = default;

bool TRtfReader::Step(qsizetype maxBytes)
{
    if (Impl->Done)
        return true;
    try {
        if (!Impl->Started) {
            Impl->Started = true;
            Impl->Parser.Start();
        }
        Impl->Done = Impl->Parser.Step(maxBytes);
        if (Impl->Done)
            Impl->Doc.setModified(false);
    } catch (const std::exception& e) {
        Impl->Done = true;
        Impl->Error = QString::fromUtf8(e.what());
        Impl->Doc.clear();
        Impl->Doc.setUndoRedoEnabled(true);
        Impl->Doc.setModified(false);
    }
    return Impl->Done;
}

bool TRtfReader::IsDone() const
{
    return Impl->Done;
}

bool TRtfReader::Failed() const
{
    return !Impl->Error.isEmpty();
}

QString TRtfReader::Error() const
{
    return Impl->Error;
}

QStringList TRtfReader::Dropped() const
{
    return Impl->Parser.Dropped;
}

qsizetype TRtfReader::Position() const
{
    return Impl->Parser.Position();
}

bool ReadRtf(const QByteArray& rtf, QTextDocument& document, QString* error, QStringList* dropped)
{
    TRtfReader reader(rtf, document);
    reader.Step(rtf.size() + 1);
    if (error)
        *error = reader.Error();
    if (dropped)
        *dropped = reader.Failed() ? QStringList() : reader.Dropped();
    return !reader.Failed();
}
