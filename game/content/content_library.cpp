/*
 * Finds the content files in a folder, has each one parsed and checked, and gathers the accepted
 * ones into a ContentSet. LoadContent runs Gather over the shipped folder and then over the
 * player's own, so later vehicles and settings replace earlier ones while levels are appended. A
 * file with errors goes to the refused list and loading carries on. Validate reads the same way
 * but prints the errors and keeps no data. A world reaches its set through its ContentLibrary
 * service, which loads on first use and keeps the result.
 */
#include "game/content/content_library.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "engine/core/world.h"
#include "engine/core/log.h"
#include "game/content/content_parse.h"

#ifndef STUNTBIKE_CONTENT_DIR
// A relative path, so this fallback depends on the directory the program is started from.
#define STUNTBIKE_CONTENT_DIR "content"
#endif

namespace game::content {

namespace fs = std::filesystem;

bool ContentSet::complete() const {
  return settings.has_value() && !levels.empty() &&
         std::all_of(vehicles.begin(), vehicles.end(), [](const auto& v) { return v.has_value(); });
}

fs::path ShippedContentDir() {
  std::error_code ec;
  // Installed beside the program, else the source tree's folder.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // For /opt/game/bin/ride this tries /opt/game/bin/content, then /opt/game/content. A folder
    // counts only if it holds "levels".
    for (const fs::path& dir : {exe.parent_path() / "content", exe.parent_path().parent_path() / "content"})
      if (fs::is_directory(dir / "levels", ec)) return dir;
  }
  return STUNTBIKE_CONTENT_DIR;
}

std::vector<fs::path> ContentFiles(const fs::path& path) {
  std::vector<fs::path> files;
  std::error_code ec;
  if (fs::is_regular_file(path, ec)) return {path};
  if (!fs::is_directory(path, ec)) return files;
  for (auto it = fs::recursive_directory_iterator(path, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file(ec) && it->path().extension() == ".json") files.push_back(it->path());
  }
  // Directory iteration has no fixed order, and this order becomes the play order of the levels.
  // It compares text, so level10.json comes before level2.json; number the names with leading
  // zeros.
  std::sort(files.begin(), files.end());
  return files;
}

namespace {

void Gather(const fs::path& dir, bool takeLevels, ContentSet& set, std::set<int>& vehiclesSeen) {
  for (const fs::path& file : ContentFiles(dir)) {
    ErrorList errors;
    errors.file = file.string();
    ContentFile content = LoadContentFile(file, errors);
    if (auto* v = std::get_if<VehicleData>(&content); v && errors.ok()) {
      // Indices are claimed by error-free files only, so a refused vehicle does not block a good
      // one with the same index. Of two good files the first in sorted order wins.
      if (!vehiclesSeen.insert(v->index).second)
        errors.Add("index", "an index no other vehicle file of this folder has", std::to_string(v->index));
    }
    if (!errors.ok()) {
      for (const ContentError& e : errors.errors) engine::log::Error("content refused: " + e.Message());
      set.refused.push_back(std::move(errors));
      continue;
    }
    if (auto* l = std::get_if<LevelData>(&content)) {
      if (takeLevels) set.levels.push_back(std::move(*l));
    } else if (auto* v = std::get_if<VehicleData>(&content)) {
      // ParseVehicle has bounded the index, and files with errors never get here.
      set.vehicles[static_cast<std::size_t>(v->index)] = std::move(*v);
    } else if (auto* s = std::get_if<GameSettingsData>(&content)) {
      set.settings = std::move(*s);
    }
  }
}

}  // namespace

ContentSet LoadContent(const ContentOptions& options) {
  ContentSet set;
  std::set<int> shippedVehicles;
  Gather(options.shipped.empty() ? ShippedContentDir() : options.shipped, !options.ownLevelsOnly || options.own.empty(),
         set, shippedVehicles);
  if (!options.own.empty()) {
    // A fresh set of seen indices lets the player's vehicle 2 replace the shipped vehicle 2
    // instead of being refused as a duplicate.
    std::set<int> ownVehicles;
    if (options.ownLevelsOnly) set.levels.clear();
    Gather(options.own, true, set, ownVehicles);
    engine::log::Info("content: " + std::to_string(set.levels.size()) + " levels after " + options.own.string());
  }
  return set;
}

int Validate(const fs::path& path, std::ostream& out) {
  const std::vector<fs::path> files = ContentFiles(path);
  if (files.empty()) {
    out << path.string() << ": expected a content file or a folder holding .json files, found none\n";
    return 1;
  }
  int bad = 0;
  std::set<int> vehicles;
  for (const fs::path& file : files) {
    ErrorList errors;
    errors.file = file.string();
    ContentFile content = LoadContentFile(file, errors);
    if (auto* v = std::get_if<VehicleData>(&content); v && errors.ok() && !vehicles.insert(v->index).second)
      errors.Add("index", "an index no other vehicle file of this folder has", std::to_string(v->index));
    if (!errors.ok()) {
      ++bad;
      out << errors.Text();
    }
  }
  out << files.size() - static_cast<std::size_t>(bad) << " of " << files.size() << " content files good\n";
  return bad;
}

ContentLibrary::ContentLibrary(ContentOptions options, std::shared_ptr<const ContentSet> loaded)
    : options_(std::move(options)), set_(std::move(loaded)) {}

const ContentSet& ContentLibrary::set() {
  // A set handed to the constructor is used as it is, and options_ is then not read for loading.
  if (!set_) set_ = std::make_shared<const ContentSet>(LoadContent(options_));
  return *set_;
}

ContentLibrary& ContentOf(engine::World& world) {
  if (auto* library = world.service<ContentLibrary>()) return *library;
  return world.Install<ContentLibrary>();
}

const ContentSet& GameContent(engine::World& world) { return ContentOf(world).set(); }

}  // namespace game::content
