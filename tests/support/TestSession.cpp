/*
 * Builds the Session from members declared before it; the dialogs can only be attached in the
 * constructor body because they are themselves constructed from the finished session.
 */
#include "TestSession.h"

namespace velunor::test {

namespace {
Platform TestPlatform(const TempDir& root, const TempDir& programDir) {
  Platform platform;
  platform.programPath = programDir.File("velunor-updater");
  platform.rootFolder = root.path();
  platform.utcNow = [] { return UtcTime{2005, 3, 5, 9, 7}; };
  return platform;
}
}  // namespace

TestSession::TestSession() : session(clock, settings, ports, files, TestPlatform(root, programDir)) {
  session.AttachDesktop(desktop);
  session.AttachDialogs(dialogs);
}

}  // namespace velunor::test
