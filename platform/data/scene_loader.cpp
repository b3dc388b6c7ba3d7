/*
 * Turns scene files into live objects, either at once or spread over frames. Both ways read the
 * file through ReadSceneFile and build it with InstantiateScene. The asynchronous calls append an
 * operation to a queue, and BeginFrame moves the front one along by a stage or a share of its
 * assets. The list of open scenes holds Refs to their roots, and its first entry decides which
 * scene is active when one is unloaded.
 */
#include "platform/data/scene_loader.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/engine_data.h"
#include "platform/data/resources.h"
#include "platform/data/template.h"

namespace ink {

namespace {

// Ceiling of the share of progress that bytes can earn; the rest is given when the operation ends.
// With half of the bytes loaded progress is 0.45.
constexpr float kLoadedProgress = 0.9f;

// The parsed scene file, or false with the error reported.
bool ReadSceneFile(Engine& engine, std::string_view sceneName, Json& out, DataErrors* errors) {
  std::string file = std::string(sceneName) + ".json";
  // The name is checked before it is joined to the scenes folder, so a rejected name leads to no
  // file access.
  if (std::string why = Resources::CheckPath(sceneName); !why.empty()) {
    ReportDataError(errors, DataError{"", "", "bad scene name " + Quote(sceneName) + ": " + why});
    return false;
  }
  const std::filesystem::path& root = ResourcesOf(engine).scenesRoot();
  std::string text;
  // An engine without a scenes folder gives the same "not found" error as a missing file.
  if (root.empty() || !ReadFile(root / file, text)) {
    ReportDataError(errors, DataError{"", "", "scene " + Quote(sceneName) + " not found"});
    return false;
  }
  DataError parseError;
  if (!ParseJson(text, file, out, parseError)) {
    ReportDataError(errors, std::move(parseError));
    return false;
  }
  return true;
}

// A file whose size cannot be read counts as 0 bytes. The sizes here feed the progress total
// alone, so the load itself goes on.
uintmax_t FileSize(const std::filesystem::path& file) {
  std::error_code ec;
  uintmax_t size = std::filesystem::file_size(file, ec);
  return ec ? 0 : size;
}

}  // namespace

bool LoadScene(Engine& engine, std::string_view sceneName, DataErrors* errors) {
  Json scene;
  if (!ReadSceneFile(engine, sceneName, scene, errors)) return false;
  InstantiateScene(engine, scene, std::string(sceneName) + ".json", errors);
  return true;
}

// ---- SceneManager -------------------------------------------------------------------------

SceneManager::SceneManager(Engine& engine) : engine_(engine) {}

bool SceneManager::Load(std::string_view name, LoadSceneMode mode, DataErrors* errors) {
  Json scene;
  // Reading comes before any destruction: if it fails, the open scenes and their objects stay as
  // they were.
  if (!ReadSceneFile(engine_, name, scene, errors)) return false;
  if (mode == LoadSceneMode::Single) {
    engine_.DestroySceneObjects();
    scenes_.clear();
  }
  Open(std::string(name), InstantiateScene(engine_, scene, std::string(name) + ".json", errors),
       mode);
  return true;
}

std::shared_ptr<const SceneOperation> SceneManager::LoadAsync(std::string_view name,
                                                              LoadSceneMode mode) {
  return Queue(SceneOperation::Kind::Load, name, mode);
}

std::shared_ptr<const SceneOperation> SceneManager::UnloadAsync(std::string_view name) {
  return Queue(SceneOperation::Kind::Unload, name, LoadSceneMode::Additive);
}

std::shared_ptr<SceneOperation> SceneManager::Queue(SceneOperation::Kind kind,
                                                    std::string_view name, LoadSceneMode mode) {
  // The queue and the caller share the operation, so the caller can still ask for its result after
  // it has left the queue, or drop its pointer without stopping the work.
  auto op = std::make_shared<SceneOperation>();
  op->kind_ = kind;
  op->mode_ = mode;
  op->scene_ = std::string(name);
  operations_.push_back(op);
  return op;
}

void SceneManager::CreateScene(std::string name) {
  scenes_.push_back(OpenScene{std::move(name), {}});
}

std::vector<std::string> SceneManager::sceneNames() const {
  std::vector<std::string> out;
  for (const OpenScene& s : scenes_) out.push_back(s.name);
  return out;
}

std::string SceneManager::activeScene() const {
  return scenes_.empty() ? std::string() : scenes_.front().name;
}

bool SceneManager::isLoading() const {
  // Loads still waiting in the queue count too, not just the one being worked on.
  return std::any_of(operations_.begin(), operations_.end(), [](const auto& op) {
    return op->kind() == SceneOperation::Kind::Load && !op->isDone();
  });
}

// With duplicate names the first one opened is found. The pointer goes into scenes_, so it is
// valid only until that vector changes.
SceneManager::OpenScene* SceneManager::FindScene(std::string_view name) {
  auto it = std::find_if(scenes_.begin(), scenes_.end(),
                         [&](const OpenScene& s) { return s.name == name; });
  return it == scenes_.end() ? nullptr : &*it;
}

void SceneManager::Open(const std::string& name, const std::vector<GameObject*>& roots,
                        LoadSceneMode mode) {
  // Build relies on this to forget the replaced scenes; for Load the list is already empty here.
  if (mode == LoadSceneMode::Single) scenes_.clear();
  OpenScene scene{name, {}};
  for (GameObject* root : roots) scene.roots.emplace_back(root);
  scenes_.push_back(std::move(scene));
  engine_.trace().Write("scene", {{"opened", name}});
}

// One operation at a time, one share of it a frame; the next one starts in the next frame.
void SceneManager::BeginFrame() {
  if (operations_.empty()) return;
  // New operations go to the back, so if code run by Advance queues another one, the front is
  // still this operation when it is popped.
  std::shared_ptr<SceneOperation> op = operations_.front();
  if (Advance(*op)) operations_.pop_front();
}

// Returns true when the operation can leave the queue, failed or not. A load without assets takes
// three calls: Read, Build, FirstFrame.
bool SceneManager::Advance(SceneOperation& op) {
  if (op.kind_ == SceneOperation::Kind::Unload) {
    Unload(op);
    return true;
  }
  switch (op.stage_) {
    case SceneOperation::Stage::Read:
      if (!Read(op)) return true;
      op.stage_ = op.assets_.empty() ? SceneOperation::Stage::Build : SceneOperation::Stage::Assets;
      return false;
    case SceneOperation::Stage::Assets:
      LoadAssets(op);
      if (op.nextAsset_ == op.assets_.size()) op.stage_ = SceneOperation::Stage::Build;
      return false;
    case SceneOperation::Stage::Build:
      Build(op);
      op.stage_ = SceneOperation::Stage::FirstFrame;
      return false;
    // Nothing is left to do; this stage exists so that a frame passes between building the objects
    // and reporting the load as done.
    case SceneOperation::Stage::FirstFrame:
      op.progress_ = 1;
      op.done_ = true;
      return true;
  }
  return true;
}

// A failed operation also counts as done with progress 1, so code waiting for isDone does not wait
// forever. An empty reason logs nothing.
void SceneManager::Fail(SceneOperation& op, const std::string& why) {
  if (!why.empty()) Log::Error(why);
  op.failed_ = true;
  op.done_ = true;
  op.progress_ = 1;
}

// The scene file, the templates it nests and the list of its assets.
bool SceneManager::Read(SceneOperation& op) {
  if (!ReadSceneFile(engine_, op.scene_, op.json_, nullptr)) {
    Fail(op, "");  // ReadSceneFile logged the reason
    return false;
  }
  Resources& resources = ResourcesOf(engine_);
  op.totalBytes_ = FileSize(resources.scenesRoot() / (op.scene_ + ".json"));
  AssetList assets(resources);
  for (const std::string& path : GatherNeeds(resources, op.json_, assets))
    op.totalBytes_ += FileSize(resources.FileFor(path, ".json"));
  // The scene and its templates are already read at this point, so their bytes count as loaded.
  // With 5000 such bytes and 5000 bytes of assets, progress starts at 0.45.
  op.loadedBytes_ = op.totalBytes_;
  for (const AssetList::Item& item : assets.items()) {
    // The load function is copied out because the asset list ends with this method, while the
    // operation needs it in later frames.
    op.assets_.emplace_back([&resources, load = item.load] { load(resources); }, item.bytes);
    op.totalBytes_ += item.bytes;
  }
  SetProgress(op);
  return true;
}

void SceneManager::LoadAssets(SceneOperation& op) {
  uintmax_t spent = 0;
  while (op.nextAsset_ < op.assets_.size()) {
    auto& [load, bytes] = op.assets_[op.nextAsset_];
    // The first asset passes whatever its size, else one larger than the budget would block the
    // queue. With a budget of 1000, assets of 600 and 500 bytes take two frames, since 1100 is
    // over.
    if (spent > 0 && spent + bytes > bytesPerFrame_) break;
    load();
    spent += bytes;
    op.loadedBytes_ += bytes;
    ++op.nextAsset_;
  }
  SetProgress(op);
}

void SceneManager::Build(SceneOperation& op) {
  // The old objects go before the new ones are built, otherwise the new scene's objects would be
  // destroyed with them.
  if (op.mode_ == LoadSceneMode::Single) engine_.DestroySceneObjects();
  Open(op.scene_, InstantiateScene(engine_, op.json_, op.scene_ + ".json", nullptr), op.mode_);
  // The parsed file can go now: InstantiateScene has applied its values before it returns.
  op.json_ = Json();
  op.assets_.clear();
  op.progress_ = kLoadedProgress;
}

void SceneManager::SetProgress(SceneOperation& op) {
  // With nothing to count the share is full, which also avoids dividing by zero. The max below
  // keeps progress from going back.
  float share = op.totalBytes_ == 0 ? 1.0f
                                    : static_cast<float>(static_cast<double>(op.loadedBytes_) /
                                                         static_cast<double>(op.totalBytes_));
  op.progress_ = std::max(op.progress_, kLoadedProgress * share);
}

void SceneManager::Unload(SceneOperation& op) {
  OpenScene* scene = FindScene(op.scene_);
  if (!scene) return Fail(op, "Cannot unload the scene " + Quote(op.scene_) + ": it is not open");
  if (scenes_.size() == 1)
    return Fail(op, "Cannot unload the scene " + Quote(op.scene_) +
                        ": it is the only open scene (create an empty scene first)");
  // A copy, because the scene's entry is erased before its objects are destroyed.
  std::vector<Ref<GameObject>> doomed = scene->roots;
  if (scene == &scenes_.front()) {
    // Objects made while the game ran belong to the active scene.
    auto inOtherScene = [&](const GameObject* o) {
      for (const OpenScene& other : scenes_)
        if (&other != scene)
          for (const Ref<GameObject>& r : other.roots)
            if (r.get() == o) return true;
      return false;
    };
    // The roots are collected first and destroyed after the loop, so the engine's list is not
    // changed while it is walked. The scene's own roots may be listed twice; the null test below
    // skips a Ref whose object is gone.
    for (const auto& root : engine_.roots())
      if (!root->dontDestroyOnLoad() && !inOtherScene(root.get())) doomed.emplace_back(root.get());
  }
  // The pointer becomes an index for the erase and must not be used afterwards. Code that runs
  // during the destruction already sees the scene as closed.
  scenes_.erase(scenes_.begin() + (scene - scenes_.data()));
  for (Ref<GameObject>& ref : doomed)
    if (GameObject* o = ref.get(); o && !o->dontDestroyOnLoad()) engine_.DestroyImmediate(*o);
  engine_.trace().Write("scene", {{"closed", op.scene_}});
  op.done_ = true;
  op.progress_ = 1;
}

}  // namespace ink
