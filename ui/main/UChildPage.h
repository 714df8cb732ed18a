#pragma once
// What the page host needs of a window that lives in a page of the main
// window. A page window that does not implement it closes without asking.
class TChildPage {
public:
    virtual ~TChildPage() = default;
    // Asked before the page is closed or the program logs off: a window with
    // unposted edits asks the user; false keeps the page open.
    virtual bool CanClosePage() { return true; }
};
