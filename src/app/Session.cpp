/*
 * Builds a Session whose root folder ends in a slash, so that RootFile can simply append a file
 * name.
 */
#include "app/Session.h"

#include <utility>

namespace velunor {

Session::Session(Clock& clock, SettingsStore& settings, PortOpener& ports, Platform platform)
    : clock(clock), settings(settings), ports(ports), platform(std::move(platform)) {
  // The parameter has been moved from by now, hence this->platform; an empty root stays empty.
  if (!this->platform.rootFolder.empty() && this->platform.rootFolder.back() != '/') {
    this->platform.rootFolder += '/';
  }
  state.reportFolder = this->platform.rootFolder;
}

}  // namespace velunor
