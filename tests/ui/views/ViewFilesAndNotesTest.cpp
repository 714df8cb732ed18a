// What the views of the field editor write to a file, store from a file and
// say in their notes, held against the bytes: Save to file changes no byte
// but the Text view's line ends of a text it shows exactly, Load from file
// stores the file as it is, and a note names a view only where that view
// really edits the value.
#include "ui/common/FakeUserServices.h"
#include "TestSupport.h"
#include "ui/views/ViewTestSupport.h"
#include "ui/viewparts/HostilePictures.h"

#include "ui/fieldeditor/ULobContentSniffer.h"
#include "ui/fieldeditor/UViewChoice.h"
#include "ui/views/UAlterBinaryHexDBViewForm.h"
#include "ui/views/UAlterBlobHexDBViewForm.h"
#include "ui/views/UAlterImageDBViewForm.h"
#include "ui/views/UExactText.h"
#include "ui/views/UHtmlDBViewForm.h"
#include "ui/views/UJsonDBViewForm.h"
#include "ui/views/UMemoDBViewForm.h"
#include "ui/views/USimpleRichDBViewForm.h"
#include "ui/views/UXmlDBViewForm.h"

#include "ui/views/UQsci.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImageWriter>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace {
struct TValueCase {
    const char* Name;
    QByteArray Value;
    // What the Text view saves: the text with CR LF line ends when it shows
    // the value exactly; empty when it saves the bytes as they are.
    QByteArray TextViewSaves;
};

std::vector<TValueCase> ValueCases()
{
    return {
        {"Latin-1", "Fran\xE7ois\r\ncaf\xE9\r\n", {}},
        {"NUL bytes", QByteArray("\xDE\x12\x04\x95\0\0\0\0abc\n", 13), {}},
        {"mixed line ends, no-break space", "a\xC2\xA0" "b\r\nc\nd\re", {}},
        {"LF", "one\ntwo\nthree", "one\r\ntwo\r\nthree\r\n"},
        {"CR LF", "one\r\ntwo\r\n", "one\r\ntwo\r\n"},
        {"UTF-8 with BOM", "\xEF\xBB\xBF" "h\xC3\xA9llo\xC2\xA0w\nworld\n",
         "\xEF\xBB\xBF" "h\xC3\xA9llo\xC2\xA0w\r\nworld\r\n"},
        // Shown by their characters, read-only: saved as they are.
        {"UTF-16LE with BOM", QByteArray("\xFF\xFE" "h\0\xE9\0\r\0\n\0", 10), {}},
        {"UTF-32BE with BOM", QByteArray("\0\0\xFE\xFF" "\0\0\0h\0\x01\xF6\x00", 12), {}},
    };
}

struct TViewCase {
    const char* Name;
    TFieldType Kind;
    std::function<TDBViewForm*()> Create;
    // The view loads pictures only.
    bool PicturesOnly = false;
};

std::vector<TViewCase> ViewCases()
{
    return {
        {"Text", ftMemo, [] { return new TMemoDBViewForm(); }},
        {"Rich", ftMemo, [] { return new TSimpleRichDBViewForm(); }},
        {"Xml", ftMemo, [] { return new TXmlDBViewForm(); }},
        {"Html", ftMemo, [] { return new THtmlDBViewForm(); }},
        {"JSON", ftMemo, [] { return new TJsonDBViewForm(); }},
        {"Image", ftBlob, [] { return new TAlterImageDBViewForm(); }, true},
        {"Hex (blob)", ftBlob, [] { return new TAlterBlobHexDBViewForm(); }},
        {"Hex (bytes)", ftVarBytes, [] { return new TAlterBinaryHexDBViewForm(); }},
    };
}

std::string Hex(const QByteArray& bytes)
{
    return bytes.toHex(' ').toStdString();
}
}

// Every value through every view: Save to file writes its bytes (the Text
// view: the text with CR LF line ends, for a text it shows exactly) and says
// "saved" only then; Load from file stores a file's bytes unchanged.
TEST(ViewFiles, SaveAndLoadKeepEveryByte)
{
    TFakeUserServices services{mbYes};
    TTempDir dir;
    int fileNumber = 0;
    for (const TViewCase& viewCase : ViewCases()) {
        for (const TValueCase& value : ValueCases()) {
            SCOPED_TRACE(std::string(viewCase.Name) + ": " + value.Name);
            TLinkedCursor data(viewCase.Kind, {value.Value, QByteArray("other")});
            std::unique_ptr<TDBViewForm> view(viewCase.Create());
            view->SetDataLink(&data.Link);

            const std::string saved = dir.File("saved" + std::to_string(++fileNumber));
            services.Files = {saved};
            services.Messages.clear();
            view->SaveToFile();
            // The Image view shows no picture here, and saves the bytes too.
            const bool text = std::string(viewCase.Name) == "Text" && !value.TextViewSaves.isEmpty();
            EXPECT_EQ(Hex(QByteArray::fromStdString(ReadWholeFile(saved))), Hex(text ? value.TextViewSaves : value.Value));
            EXPECT_EQ(services.Messages, std::vector<std::string>{"File " + saved + " saved."});

            // Another record loads a file holding the value.
            const std::string loaded = dir.File("loaded" + std::to_string(fileNumber));
            WriteWholeFile(loaded, value.Value.toStdString());
            view->ClearView();
            ASSERT_TRUE(data.Cursor.MoveTo(1));
            view->SetDataLink(&data.Link);
            services.Files = {loaded};
            if (viewCase.PicturesOnly) {
                EXPECT_THROW(view->LoadFromFile(), std::runtime_error);
                view->PostIfModified();
                EXPECT_EQ(data.Cursor.GetValue(1), QByteArray("other"));
                continue;
            }
            view->LoadFromFile();
            view->PostIfModified();
            EXPECT_EQ(Hex(data.Cursor.GetValue(1)), Hex(value.Value));
            if (auto* memo = dynamic_cast<TMemoDBViewForm*>(view.get())) {
                // What the Text view cannot show exactly is read-only, with its note.
                EXPECT_EQ(memo->Memo()->isReadOnly(), value.TextViewSaves.isEmpty());
                EXPECT_EQ(memo->NoteText().isEmpty(), !value.TextViewSaves.isEmpty()) << memo->NoteText().toStdString();
            }
        }
    }
}

// What the user typed and did not yet post is what Save to file writes, in
// the views that edit: the Text view as text with CR LF, the source views as
// their bytes, the Rich view as RTF; every other byte is the value's own.
TEST(ViewFiles, SaveWritesTheTextInSight)
{
    TFakeUserServices services{mbYes};
    TTempDir dir;
    const QByteArray value = "caf\xC3\xA9\xC2\xA0x\nline two";
    {
        TLinkedCursor data(ftMemo, {value});
        TMemoDBViewForm memo;
        memo.SetDataLink(&data.Link);
        memo.Memo()->moveCursor(QTextCursor::End);
        memo.Memo()->insertPlainText(QStringLiteral("!"));
        services.Files = {dir.File("memo.txt")};
        memo.SaveToFile();
        EXPECT_EQ(Hex(QByteArray::fromStdString(ReadWholeFile(dir.File("memo.txt")))),
                  Hex("caf\xC3\xA9\xC2\xA0x\r\nline two!\r\n"));
    }
    {
        TLinkedCursor data(ftMemo, {QByteArray("{\\rtf1 plain}")});
        TSimpleRichDBViewForm rich;
        rich.SetDataLink(&data.Link);
        rich.RichMemo()->moveCursor(QTextCursor::End);
        rich.RichMemo()->insertPlainText(QStringLiteral(" typed"));
        services.Files = {dir.File("value.rtf")};
        rich.SaveToFile();
        const std::string saved = ReadWholeFile(dir.File("value.rtf"));
        EXPECT_EQ(saved.rfind("{\\rtf1", 0), 0u) << saved;
        EXPECT_NE(saved.find("plain typed"), std::string::npos) << saved;
    }
    {
        // A large value shown in part goes out byte for byte, its LF line ends too.
        const QByteArray large = QByteArray("line of a large text\n").repeated(WholeTextLimit / 20);
        TLinkedCursor data(ftMemo, {large});
        TMemoDBViewForm memo;
        memo.SetDataLink(&data.Link);
        services.Files = {dir.File("large.txt")};
        memo.SaveToFile();
        EXPECT_TRUE(ReadWholeFile(dir.File("large.txt")) == large.toStdString());
    }
    {
        TLinkedCursor data(ftMemo, {value + "\r\n"});  // mixed line ends: the Xml view edits them
        TXmlDBViewForm xml;
        xml.SetDataLink(&data.Link);
        xml.Editor()->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        xml.Editor()->SendScintilla(QsciScintillaBase::SCI_ADDTEXT, 1, "!");
        services.Files = {dir.File("value.xml")};
        xml.SaveToFile();
        EXPECT_EQ(Hex(QByteArray::fromStdString(ReadWholeFile(dir.File("value.xml")))), Hex(value + "\r\n!"));
    }
}

namespace {
// A view that may name another in its note, driven as the user drives it.
struct TNotingView {
    const char* Name;
    std::function<TDBViewForm*()> Create;
    std::function<QString(TDBViewForm*)> Note;
    // The user can change the value here.
    std::function<bool(TDBViewForm*)> Editable;
};

std::vector<TNotingView> NotingViews()
{
    return {
        {"Text", [] { return new TMemoDBViewForm(); },
         [](TDBViewForm* v) { return static_cast<TMemoDBViewForm*>(v)->NoteText(); },
         [](TDBViewForm* v) { return !static_cast<TMemoDBViewForm*>(v)->Memo()->isReadOnly(); }},
        {"Rich", [] { return new TSimpleRichDBViewForm(); },
         [](TDBViewForm* v) { return static_cast<TSimpleRichDBViewForm*>(v)->NoteText(); },
         [](TDBViewForm* v) { return !static_cast<TSimpleRichDBViewForm*>(v)->RichMemo()->isReadOnly(); }},
        {"Xml", [] { return new TXmlDBViewForm(); },
         [](TDBViewForm* v) { return static_cast<TXmlDBViewForm*>(v)->NoteText(); },
         [](TDBViewForm* v) { return !static_cast<TXmlDBViewForm*>(v)->Editor()->isReadOnly(); }},
        {"JSON", [] { return new TJsonDBViewForm(); },
         [](TDBViewForm* v) { return static_cast<TJsonDBViewForm*>(v)->NoteText(); },
         [](TDBViewForm* v) { return !static_cast<TJsonDBViewForm*>(v)->Editor()->isReadOnly(); }},
    };
}

// The views a note says edit the value; "none" when it says that none does.
QStringList NamedEditors(const QString& note)
{
    if (note.contains(QStringLiteral("no view edits it")))
        return {QStringLiteral("none")};
    static const QRegularExpression named(QStringLiteral("the ([A-Za-z]+(?:(?:, | and )[A-Za-z]+)*) views? edits? it"));
    const QRegularExpressionMatch match = named.match(note);
    if (!match.hasMatch())
        return {};
    return match.captured(1).split(QRegularExpression(QStringLiteral(", | and ")));
}
}

// Every note of the Text, Rich, Xml and JSON views that names a view as
// editing the value is held against that view: it does edit the value. A
// note saying that none does is held against every view.
TEST(ViewNotes, NameOnlyViewsThatEditTheValue)
{
    std::vector<std::pair<const char*, QByteArray>> values;
    for (const TValueCase& value : ValueCases())
        values.emplace_back(value.Name, value.Value);
    values.emplace_back("paragraph separator", "a\xE2\x80\xA9" "b");
    values.emplace_back("RTF with a table", "{\\rtf1 {\\trowd\\cellx1000 A1\\cell\\row}}");
    values.emplace_back("RTF with a table, mixed line ends", "{\\rtf1\r\n{\\trowd\\cellx1000 A1\\cell\\row}\n}");
    values.emplace_back("RTF with a table, Latin-1", "{\\rtf1 {\\trowd\\cellx1000 \xE9\\cell\\row}}");
    values.emplace_back("unreadable RTF", "{\\rtf1 broken");
    values.emplace_back("plain text in the Rich view", "just text\n");
    const std::vector<TNotingView> views = NotingViews();
    int notes = 0;
    for (const auto& [name, value] : values) {
        // Which views edit this value, asked of each.
        std::map<QString, bool> editable;
        std::map<QString, QString> noteOf;
        for (const TNotingView& view : views) {
            TLinkedCursor data(ftMemo, {value});
            std::unique_ptr<TDBViewForm> form(view.Create());
            form->SetDataLink(&data.Link);
            editable[QLatin1String(view.Name)] = view.Editable(form.get());
            noteOf[QLatin1String(view.Name)] = view.Note(form.get());
        }
        for (const TNotingView& view : views) {
            const QString note = noteOf[QLatin1String(view.Name)];
            SCOPED_TRACE(std::string(name) + " in the " + view.Name + " view: " + note.toStdString());
            EXPECT_FALSE(note.contains(QStringLiteral("Hex view edits")));
            if (editable[QLatin1String(view.Name)]) {
                EXPECT_TRUE(note.isEmpty());
                continue;
            }
            ++notes;
            const QStringList named = NamedEditors(note);
            ASSERT_FALSE(named.isEmpty()) << "a read-only note names no view and does not say that none edits it";
            if (named == QStringList{QStringLiteral("none")}) {
                for (const auto& [other, edits] : editable)
                    EXPECT_FALSE(edits) << other.toStdString() << " edits it";
                EXPECT_TRUE(note.contains(QStringLiteral("Load from file replaces it")));
                continue;
            }
            for (const QString& editor : named) {
                ASSERT_TRUE(editable.count(editor)) << editor.toStdString();
                EXPECT_TRUE(editable[editor]) << editor.toStdString() << " does not edit it";
            }
        }
    }
    EXPECT_GE(notes, 10);
}

// The Image view says in one line why it shows nothing, and Save to file
// writes the value's bytes all the same (it did nothing before: no dialog,
// no message); the view choice leaves a text that the SVG reader would take
// (any XML) to the other views.
TEST(ImageNotes, ANonPictureSaysWhy)
{
    TFakeUserServices services{mbYes};
    TTempDir dir;
    QByteArray xml("<?xml version=\"1.0\"?>\n<catalog>\n");
    while (xml.size() < 2 * ViewSampleHeadSize)
        xml += "  <book id=\"1\"><title>A title</title></book>\n";
    xml += "</catalog>\n";
    QByteArray random(300 * 1024, Qt::Uninitialized);
    quint32 seed = 5;
    for (char& byte : random) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<char>(seed >> 24);
    }
    const struct {
        const char* Name;
        std::optional<QByteArray> Value;
        const char* Note;
    } cases[] = {
        {"large XML", xml, "The value is not a picture"},
        {"small XML", QByteArray("<?xml version=\"1.0\"?><a/>"), "The value is not a picture"},
        {"random bytes", random, "The value is not a picture"},
        {"empty", QByteArray(), "The value is empty"},
        {"NULL", std::nullopt, "The value is NULL"},
        {"a PNG declaring 60000 x 60000", PngBomb(60000, 60000), "The picture is too large to show"},
        {"an SVG whose document type declares attributes", SvgWithAttributeDefault(8000, 2000),
         "The picture is too large to show"},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TLinkedCursor data(ftBlob, {c.Value});
        TAlterImageDBViewForm view;
        view.SetDataLink(&data.Link);
        EXPECT_FALSE(view.IsImageLoaded());
        EXPECT_TRUE(view.Note().startsWith(QLatin1String(c.Note))) << view.Note().toStdString();
        EXPECT_FALSE(view.Note().contains(QLatin1Char('\n')));
        const std::string file = dir.File("saved" + std::to_string(++number) + ".png");
        services.Files = {file};
        services.Messages.clear();
        view.SaveToFile();
        EXPECT_EQ(Hex(QByteArray::fromStdString(ReadWholeFile(file))), Hex(c.Value.value_or(QByteArray())));
        EXPECT_EQ(services.Messages, std::vector<std::string>{"File " + file + " saved."});
    }
    {
        // A picture's header with broken pixels: a PNG whose compressed rows
        // are cut short.
        const QByteArray png = PngBytes(40, 30);
        TLinkedCursor data(ftBlob, {png.left(png.indexOf("IDAT") + 10)});
        TAlterImageDBViewForm view;
        view.resize(300, 200);
        view.show();
        view.SetDataLink(&data.Link);
        for (int i = 0; i < 50 && view.Note().isEmpty(); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_TRUE(view.Note().startsWith(QStringLiteral("The picture's header can be read, but not its pixels")))
            << view.Note().toStdString();
    }

    // The view choice: an XML document beyond the sample is no picture; an
    // SVG one is, whatever its size; a reader claiming bytes whose size it
    // cannot read from the sample is no proof.
    QByteArray svg("<?xml version=\"1.0\"?>\n<!-- drawn -->\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" "
                   "height=\"4\">\n");
    while (svg.size() < 2 * ViewSampleHeadSize)
        svg += "<rect width=\"8\" height=\"4\" fill=\"blue\"/>\n";
    svg += "</svg>\n";
    // Random bytes that begin as a PGM picture would tell its size at once.
    const QByteArray pgm = "P5" + random;
    for (const auto& [value, view] : {std::pair{xml, TViewKind::Hex}, std::pair{svg, TViewKind::Image},
                                      std::pair{PngBytes(), TViewKind::Image}, std::pair{pgm, TViewKind::Hex}}) {
        const TValueSample sample{value.left(ViewSampleHeadSize), value.right(ViewSampleTailSize), value.size()};
        const auto picture = [&] { return IsPictureHeader(sample.Head, sample.IsWhole()); };
        EXPECT_EQ(ViewKindName(ChooseBlobView(ftBlob, false, sample, picture)), std::string(ViewKindName(view)))
            << value.left(40).toStdString();
    }
}

// A picture saved under a name whose extension no writer knows: a plain
// message naming the formats that can be written, and no file.
TEST(ImageNotes, SavingUnderAnUnknownExtensionNamesTheFormats)
{
    TFakeUserServices services{mbYes};
    TTempDir dir;
    TLinkedCursor data(ftBlob, {PngBytes()});
    TAlterImageDBViewForm view;
    view.SetDataLink(&data.Link);
    const std::string file = dir.File("picture.xyz");
    services.Files = {file};
    EXPECT_NO_THROW(view.SaveToFile());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(file)));
    ASSERT_EQ(services.Messages.size(), 1u);
    const std::string& message = services.Messages[0];
    EXPECT_NE(message.find("\".xyz\""), std::string::npos) << message;
    for (const QByteArray& format : QImageWriter::supportedImageFormats())
        EXPECT_NE(message.find(format.toStdString()), std::string::npos) << message;
    EXPECT_EQ(message.rfind("File ", 0), std::string::npos) << message;
    EXPECT_EQ(services.MessageKinds[0], TMsgKind::Warning);
}
