#pragma once
// The scratch home every test of this program runs in (test_environment.cpp).

namespace mesk::ordra_gui::test {

// Removes the settings, colours and recent files an earlier test (or an
// earlier round of the same test) saved, so the next App starts as a first
// run does. Acts only inside this program's scratch home, never on a real one.
void start_with_fresh_settings();

}  // namespace mesk::ordra_gui::test
