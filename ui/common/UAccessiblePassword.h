#pragma once
// Password fields (a line edit whose echo mode hides its text) as a screen
// reader meets them, as desktop toolkits offer them: a password text whose
// characters are the ones the field shows (bullets), in its interface and in
// the events that tell of its changes. A reader learns that characters were
// typed or deleted, never which: Qt's own line edit sends each inserted and
// removed text, and the text a program sets, as they are.
#include <functional>

class QAccessibleEvent;

// Installs the interface of password fields and the filter of the events on
// their way to the accessibility bus; calling again changes nothing.
void InstallPasswordPrivacy();

// What the filter does with one event: it goes on to pass as it is, or, when
// it tells of a change of a password field's text, as a copy that tells of
// as many bullets. (Qt calls the filter only while a reader listens; a test
// calls this.)
void PassWithoutSecrets(QAccessibleEvent* event, const std::function<void(QAccessibleEvent*)>& pass);
