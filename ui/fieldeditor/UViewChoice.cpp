/*
 * Picks the view for a large-object value by walking a fixed, ordered table of rules. Each row
 * pairs a field-kind test with a content test on a sample of the value. The overload on raw bytes
 * first cuts a sample and then makes the same walk, so both overloads agree. A row's content test
 * runs only after its kind test passes, so isPicture is called only for a blob.
 */
#include "ui/fieldeditor/UViewChoice.h"

#include "ui/fieldeditor/ULobContentSniffer.h"

namespace {
// Holds references only, so it must not outlive the sample and callback of the one ChooseBlobView
// call that builds it.
struct TValueProbe {
    const TValueSample& Sample;
    const std::function<bool()>& IsPicture;
};

struct TViewRule {
    TViewKind View;
    bool (*Accepts)(TFieldType kind);
    bool (*Wants)(const TValueProbe& probe);
};

bool TextLob(TFieldType kind) { return kind == ftMemo || kind == ftWideMemo; }
bool FormattedMemo(TFieldType kind) { return kind == ftFmtMemo; }
bool Graphic(TFieldType kind) { return kind == ftGraphic; }
bool Blob(TFieldType kind) { return kind == ftBlob; }
bool AnyKind(TFieldType) { return true; }

bool Always(const TValueProbe&) { return true; }
bool Text(const TValueProbe& p) { return LooksLikeText(p.Sample.Head, p.Sample.IsWhole()); }
bool Rtf(const TValueProbe& p) { return IsRtfContent(p.Sample.Head) && Text(p); }
bool Xml(const TValueProbe& p) { return IsXmlContent(p.Sample.Head, p.Sample.Tail); }
bool Json(const TValueProbe& p) { return IsJsonContent(p.Sample.Head); }
bool Html(const TValueProbe& p) { return IsHtmlContent(p.Sample.Head) && Text(p); }
// An empty callback counts as no picture instead of throwing std::bad_function_call.
bool Picture(const TValueProbe& p) { return p.IsPicture && p.IsPicture(); }

// Order decides ties: a blob is tested as a picture before as RTF. The last row accepts every kind
// and always wants the value, so the return after the loop is never reached for a non-null value.
const TViewRule Rules[] = {
    {TViewKind::Rich, TextLob, Rtf},
    {TViewKind::Html, TextLob, Html},
    {TViewKind::Xml, TextLob, Xml},
    {TViewKind::Json, TextLob, Json},
    {TViewKind::Memo, TextLob, Always},
    {TViewKind::Rich, FormattedMemo, Text},
    {TViewKind::Image, Graphic, Always},
    {TViewKind::Image, Blob, Picture},
    {TViewKind::Rich, Blob, Rtf},
    {TViewKind::Hex, AnyKind, Always},
};
}

TValueSample SampleOf(const QByteArray& bytes)
{
    // left and right return the whole array when it is shorter: a 50-byte value gives a head and a
    // tail of the same 50 bytes, and IsWhole holds.
    return {bytes.left(ViewSampleHeadSize), bytes.right(ViewSampleTailSize), bytes.size()};
}

TViewKind ChooseBlobView(TFieldType kind, bool isNull, const QByteArray& bytes,
                         const std::function<bool()>& isPicture)
{
    return ChooseBlobView(kind, isNull, SampleOf(bytes), isPicture);
}

TViewKind ChooseBlobView(TFieldType kind, bool isNull, const TValueSample& sample,
                         const std::function<bool()>& isPicture)
{
    if (isNull)
        return TViewKind::Hex;
    const TValueProbe probe{sample, isPicture};
    for (const TViewRule& rule : Rules)
        if (rule.Accepts(kind) && rule.Wants(probe))
            return rule.View;
    return TViewKind::Hex;
}

const char* ViewKindName(TViewKind view)
{
    switch (view) {
    case TViewKind::Memo: return "Memo";
    case TViewKind::Rich: return "Rich";
    case TViewKind::Xml: return "Xml";
    case TViewKind::Html: return "Html";
    case TViewKind::Json: return "Json";
    case TViewKind::Image: return "Image";
    case TViewKind::Hex: return "Hex";
    }
    return "";
}
