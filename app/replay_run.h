#pragma once
// `--replay FILE` headless: checks the file against the content, rides it in the
// gameplay scene on its own frame time and prints the finish time. Exit status 0 when
// the run reproduces the recorded time within one frame, 1 when it does not (or the
// level's content changed: said first), 2 when the file is refused.
#include <filesystem>
#include <iosfwd>

namespace app {

struct CommandLine;

int RunReplayHeadless(const CommandLine& cl, const std::filesystem::path& file, std::ostream& out, std::ostream& err);

}  // namespace app
