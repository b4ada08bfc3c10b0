#pragma once
// A scenario-script command that game code adds to the runner (the runner's own verbs
// are in app/script.cpp). `check` runs when the script is read, before anything runs;
// `run` replays the line and returns an error text, or "" when it went well.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace engine {

class World;

struct ScriptVerb {
  std::string name;
  std::string usage;  // shown in errors, e.g. "reward fire"
  std::function<std::string(const std::vector<std::string>& args)> check;
  std::function<std::string(World& world, const std::vector<std::string>& args, std::ostream& out)> run;
};

}  // namespace engine
