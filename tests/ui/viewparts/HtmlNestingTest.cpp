#include "ui/viewparts/UHtmlNesting.h"

#include <QString>

#include <gtest/gtest.h>

// The reading work counts, for each element opened, the elements open
// around it, nested as an HTML reader nests them.
TEST(HtmlNesting, CountsTheElementsOpenAroundEachElement)
{
    const struct {
        const char* Html;
        qint64 Work;
    } cases[] = {
        {"<div><div><div></div></div></div>", 0 + 1 + 2},
        {"<br><img src=x><hr><input>", 0},                       // never hold others
        {"<span/><x/><div>", 0},                                  // written closed
        {"<p>a<p>b<p>c", 0},                                      // a <p> closes the one open
        {"<ul><li>a<li>b<li>c</ul><div>", 1 + 1 + 1 + 0},
        {"<table><tr><td>a<td>b<tr><td>c</table>", 0 + 1 + 2 + 2 + 1 + 2},
        {"<table><tbody><tr><td><p>a<tr><td>b</table><p>", 0 + 1 + 2 + 3 + 4 + 2 + 3 + 0},
        {"<div><span></div><div>", 0 + 1 + 0},                    // an end tag closes those inside
        {"</div></b><div>", 0},                                   // end tags of nothing open
        {"<!-- <div><div> --><div>", 0},
        {"<!DOCTYPE html><?xml x?><div>", 0},
        {"<script>if (a<b) '<div><div>'</script><div>", 0 + 0},
        {"<div title='>'><div class=\"<div>\">", 0 + 1},
        {"<DIV><Div></dIV><div>", 0 + 1 + 1},
        {"a < b and c<3", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HtmlReadingWork(QString::fromLatin1(c.Html)), c.Work) << c.Html;
}

// Deep nesting is found in time proportional to the text, and the count
// stops past its limit.
TEST(HtmlNesting, StopsPastTheLimit)
{
    const QString deep = QStringLiteral("<div>").repeated(200000);
    const qint64 work = HtmlReadingWork(deep, 1000);
    EXPECT_GT(work, 1000);
    EXPECT_LT(work, 2000);
    EXPECT_GT(HtmlReadingWork(QStringLiteral("<table><tr><td>").repeated(7000)), MaxHtmlReadingWork);
    EXPECT_EQ(HtmlReadingWork(QStringLiteral("<table><tr><td>x</td></tr></table>").repeated(7000)), 3 * 7000);
    // Rows and cells left open close each other.
    EXPECT_EQ(HtmlReadingWork("<table>" + QStringLiteral("<tr><td>x<td>y").repeated(7000)), 7000 * (1 + 2 + 2));
}
