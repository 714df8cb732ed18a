#include "ui/viewparts/URtfReader.h"

#include <QColor>
#include <QStringDecoder>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
// Windows-1252 in 0x80-0x9F; the rest equals Latin-1.
const char16_t Cp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

enum class TDest { Body, FontTable, ColorTable, Skip };

struct TGroupState {
    TDest Dest = TDest::Body;
    int Font = -1;
    int HalfPoints = 24;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool Strike = false;
    int Color = 0;
    int Highlight = 0;
    Qt::Alignment Align = Qt::AlignLeft;
    int UnicodeSkip = 1;
};

// Destinations whose text is no part of the body.
const std::set<std::string> SkippedDestinations = {
    "stylesheet", "info", "pict", "object", "header", "headerl", "headerr", "headerf",
    "footer", "footerl", "footerr", "footerf", "footnote", "fldinst", "listtable",
    "listoverridetable", "revtbl", "rsidtbl", "filetbl", "xmlnstbl", "themedata",
    "colorschememapping", "latentstyles", "datastore", "generator", "nonshppict", "shpinst",
    "pgdsctbl", "mmathPr", "xe", "tc", "bkmkstart", "bkmkend", "template", "docvar",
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
    "defchp", "defpap", "pgptbl", "passwordhash", "ftnsep", "ftnsepc", "aftnsep", "aftnsepc",
    "falt", "panose",
};

// Control words of tables in the body; the reader runs the cells together.
const std::set<std::string> TableWords = {
    "trowd", "cell", "row", "intbl", "cellx", "nestcell", "nestrow", "itap", "nesttableprops",
};

const std::map<std::string, char16_t> SpecialChars = {
    {"tab", u'\t'}, {"line", 0x2028}, {"emdash", 0x2014}, {"endash", 0x2013},
    {"bullet", 0x2022}, {"lquote", 0x2018}, {"rquote", 0x2019}, {"ldblquote", 0x201C},
    {"rdblquote", 0x201D}, {"emspace", 0x2003}, {"enspace", 0x2002}, {"qmspace", 0x2005},
};

class TRtfParser {
public:
    TRtfParser(const QByteArray& rtf, QTextDocument& document) : Rtf(rtf), Doc(document), Cursor(&document) {}

    void Start()
    {
        if (!Rtf.startsWith("{\\rtf"))
            throw std::runtime_error("The text is no rich text.");
        Doc.clear();
        // No undo steps for the reading: the user's first undo finds none.
        Doc.setUndoRedoEnabled(false);
        Cursor = QTextCursor(&Doc);
        FirstBlock = true;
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
                StarPending = false;
                States.push_back(States.empty() ? TGroupState() : States.back());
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
        Flush();
        Doc.setUndoRedoEnabled(true);
        return true;
    }

    qsizetype Position() const { return Pos; }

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

    void EndGroup()
    {
        const TGroupState closing = States.back();
        States.pop_back();
        StarPending = false;
        --Depth;
        if (closing.Dest == TDest::FontTable && !States.empty() && States.back().Dest != TDest::FontTable)
            StoreFontName();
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
        Word(word, hasParam, static_cast<int>(std::max<long long>(INT32_MIN, std::min<long long>(INT32_MAX, param))));
    }

    static bool IsLetter(char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }
    static bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

    void ControlSymbol(char ch)
    {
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
        if (ch == '*') {
            Flush();
            // The destination's word follows; it says what is dropped.
            if (State().Dest != TDest::Skip)
                StarPending = true;
            State().Dest = TDest::Skip;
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
        case '\r':
        case '\n':
            Word("par", false, 0);
            break;
        default:
            break;  // \- optional hyphen, \| \: index marks
        }
    }

    void Word(const std::string& word, bool hasParam, int param)
    {
        if (word == "bin") {
            Flush();
            if (State().Dest != TDest::Skip && param > 0)
                Drop(QStringLiteral("binary data"));
            Pos += std::max(0, param);
            return;
        }
        TGroupState& st = State();
        if (StarPending) {
            StarPending = false;
            if (!BookkeepingDestinations.count(word))
                DropDestination(word);
        }
        if (st.Dest == TDest::Skip)
            return;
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
        if (word == "fonttbl") {
            Flush();
            st.Dest = TDest::FontTable;
            return;
        }
        if (word == "colortbl") {
            Flush();
            st.Dest = TDest::ColorTable;
            return;
        }
        if (SkippedDestinations.count(word)) {
            Flush();
            if (!BookkeepingDestinations.count(word))
                DropDestination(word);
            st.Dest = TDest::Skip;
            return;
        }
        if (st.Dest == TDest::FontTable) {
            if (word == "f" && hasParam) {
                StoreFontName();
                TableFont = param;
            }
            return;
        }
        if (st.Dest == TDest::ColorTable) {
            if (word == "red")
                Rgb[0] = param;
            else if (word == "green")
                Rgb[1] = param;
            else if (word == "blue")
                Rgb[2] = param;
            HasRgb = true;
            return;
        }
        if (word == "ansicpg") {
            CodePage = param;
            return;
        }
        if (word == "deff") {
            DefaultFont = param;
            return;
        }
        if (TableWords.count(word)) {
            Drop(QStringLiteral("a table"));
            // Shown apart at least: cells end in a tab, rows in a paragraph.
            if (word == "cell" || word == "nestcell") {
                Unicode(u'\t');
                return;
            }
            if (word == "row" || word == "nestrow") {
                Flush();
                NewParagraph();
                return;
            }
        } else if (word == "page" || word == "sect")
            Drop(QStringLiteral("page or section breaks"));
        const bool on = !hasParam || param != 0;
        Flush();
        if (word == "par" || word == "sect" || word == "page") {
            NewParagraph();
        } else if (word == "pard") {
            st.Align = Qt::AlignLeft;
        } else if (word == "ql") {
            st.Align = Qt::AlignLeft;
        } else if (word == "qc") {
            st.Align = Qt::AlignHCenter;
        } else if (word == "qr") {
            st.Align = Qt::AlignRight;
        } else if (word == "qj") {
            st.Align = Qt::AlignJustify;
        } else if (word == "plain") {
            const TGroupState keep = st;
            st = TGroupState();
            st.Dest = keep.Dest;
            st.Align = keep.Align;
            st.UnicodeSkip = keep.UnicodeSkip;
        } else if (word == "b") {
            st.Bold = on;
        } else if (word == "i") {
            st.Italic = on;
        } else if (word == "ul" || word == "uld" || word == "uldb" || word == "ulw") {
            st.Underline = on;
        } else if (word == "ulnone") {
            st.Underline = false;
        } else if (word == "strike" || word == "striked") {
            st.Strike = on;
        } else if (word == "fs" && hasParam) {
            st.HalfPoints = param > 0 ? param : 24;
        } else if (word == "f" && hasParam) {
            st.Font = param;
        } else if (word == "cf") {
            st.Color = param;
        } else if (word == "highlight" || word == "cb") {
            st.Highlight = param;
        }
    }

    void Text(char ch, bool escaped = false)
    {
        if (SkipCount > 0) {
            --SkipCount;
            return;
        }
        TGroupState& st = State();
        if (st.Dest == TDest::Skip)
            return;
        if (st.Dest == TDest::FontTable) {
            if (ch == ';' && !escaped)
                StoreFontName();
            else
                FontName += DecodeCodePage(QByteArray(1, ch), CodePage);
            return;
        }
        if (st.Dest == TDest::ColorTable) {
            if (ch == ';') {
                Colors.push_back(HasRgb ? QColor(Clamp(Rgb[0]), Clamp(Rgb[1]), Clamp(Rgb[2])) : QColor());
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
        if (State().Dest == TDest::FontTable)
            FontName.append(QChar(unit));
        if (State().Dest != TDest::Body)
            return;
        FlushBytes();
        Pending.append(QChar(unit));
    }

    void StoreFontName()
    {
        const QString name = FontName.trimmed();
        FontName.clear();
        if (TableFont >= 0 && !name.isEmpty())
            Fonts[TableFont] = name;
    }

    void FlushBytes()
    {
        if (!Bytes.isEmpty()) {
            Pending += DecodeCodePage(Bytes, CodePage);
            Bytes.clear();
        }
    }

    QTextCharFormat CharFormat() const
    {
        const TGroupState& st = States.empty() ? TGroupState() : States.back();
        QTextCharFormat format;
        const int fontIndex = st.Font >= 0 ? st.Font : DefaultFont;
        const auto font = Fonts.find(fontIndex);
        if (font != Fonts.end())
            format.setFontFamilies(QStringList{font->second});
        format.setFontPointSize(st.HalfPoints / 2.0);
        format.setFontWeight(st.Bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(st.Italic);
        format.setFontUnderline(st.Underline);
        format.setFontStrikeOut(st.Strike);
        if (st.Color > 0 && st.Color < static_cast<int>(Colors.size()) && Colors[static_cast<size_t>(st.Color)].isValid())
            format.setForeground(Colors[static_cast<size_t>(st.Color)]);
        if (st.Highlight > 0 && st.Highlight < static_cast<int>(Colors.size()) &&
            Colors[static_cast<size_t>(st.Highlight)].isValid())
            format.setBackground(Colors[static_cast<size_t>(st.Highlight)]);
        return format;
    }

    void ApplyBlockFormat()
    {
        QTextBlockFormat block = Cursor.blockFormat();
        const Qt::Alignment align = States.empty() ? Qt::AlignLeft : States.back().Align;
        if (block.alignment() != align || FirstBlock) {
            block.setAlignment(align);
            Cursor.setBlockFormat(block);
        }
        FirstBlock = false;
    }

    void Flush()
    {
        FlushBytes();
        if (Pending.isEmpty())
            return;
        ApplyBlockFormat();
        Cursor.insertText(Pending, CharFormat());
        Pending.clear();
    }

    void NewParagraph()
    {
        ApplyBlockFormat();
        QTextCharFormat format = CharFormat();
        Cursor.insertBlock(QTextBlockFormat(), format);
        FirstBlock = true;
    }

    const QByteArray Rtf;
    QTextDocument& Doc;
    QTextCursor Cursor;
    qsizetype Pos = 0;
    int Depth = 0;
    std::vector<TGroupState> States;
    int SkipCount = 0;
    bool StarPending = false;
    int CodePage = 1252;
    int DefaultFont = 0;
    std::map<int, QString> Fonts;
    int TableFont = -1;
    QString FontName;
    std::vector<QColor> Colors;
    int Rgb[3] = {0, 0, 0};
    bool HasRgb = false;
    QByteArray Bytes;
    QString Pending;
    bool FirstBlock = true;
};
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
