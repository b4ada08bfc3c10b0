#pragma once
// A component that shows its state in the scenario runner's dump. The dump walks the
// active objects and puts each Inspectable under "state"/InspectName(); a second one of
// the same name gets "#2", "#3" appended.
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace engine {

class Inspectable {
public:
  virtual ~Inspectable() = default;
  virtual std::string InspectName() const = 0;
  virtual void Inspect(nlohmann::json& out) const = 0;
};

}  // namespace engine
