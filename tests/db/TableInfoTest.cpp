/*
 * Checks the name=value list helpers and the text-to-flag reading they share. Names match without
 * regard to case, and the first entry with a matching name is the one read or replaced. A value
 * runs from the first '=' to the end of the entry.
 */
#include "core/UBoolText.h"
#include "core/UNameValueList.h"
#include "db/UTableInfo.h"

#include <gtest/gtest.h>

TEST(NameValueList, LookupIgnoresCaseAndFirstEntryWins)
{
    // Entry 1 repeats entry 0's name in another case, "note" has no '=', "empty=" has an empty
    // value and "a=b=c" splits at its first '=' only.
    TStringList list = {"id=INTEGER", "ID=TEXT", "note", "empty=", "a=b=c"};
    EXPECT_EQ(GetListValue(list, "Id"), "INTEGER");
    EXPECT_EQ(GetListValue(list, "note"), "");
    EXPECT_EQ(IndexOfName(list, "NOTE"), 2);
    EXPECT_EQ(GetListValue(list, "a"), "b=c");
    EXPECT_EQ(GetListValue(list, "missing"), "");
    EXPECT_EQ(IndexOfName(list, "missing"), -1);

    SetListValue(list, "iD", "BIGINT");
    EXPECT_EQ(list[0], "iD=BIGINT");
    EXPECT_EQ(list[1], "ID=TEXT");
    SetListValue(list, "new", "");
    EXPECT_EQ(list.back(), "new=");
    EXPECT_EQ(IndexOfName(list, "new"), static_cast<int>(list.size()) - 1);
    EXPECT_EQ(NameOfEntry("k=v=w"), "k");
    EXPECT_EQ(ValueOfEntry("k=v=w"), "v=w");
    EXPECT_EQ(ValueOfEntry("k"), "");
}

TEST(NameValueList, FlagTexts)
{
    const struct {
        const char* Text;
        bool Flag;
    } cases[] = {
        {"-1", true}, {"1", true}, {"True", true}, {"TRUE", true}, {"42", true},
        {"0", false}, {"False", false}, {"false", false}, {"", false}, {"yes", false}, {"1x", false},
    };
    for (const auto& c : cases) {
        // Each text is read as a flag through a one-entry list, looked up by a name in upper case.
        EXPECT_EQ(GetListFlag({std::string("f=") + c.Text}, "F"), c.Flag) << c.Text;
        EXPECT_EQ(TextToBool(c.Text, c.Flag), c.Flag) << c.Text;
    }
    EXPECT_TRUE(TextToBool("yes", true));
    EXPECT_FALSE(GetListFlag({}, "f"));
}
