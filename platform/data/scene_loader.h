#pragma once
// Scenes: <scenesRoot>/<name>.json holding {"objects": [<object node or template instance>, ...]}
// (nodes as in template.h). In a scene file a reference path starts with the name of one of the
// scene's roots: "Level/Doors/Left".
//
// LoadScene builds a scene's objects at once. SceneManager keeps the open scenes of an engine and
// loads and unloads them over several frames, so a loading screen can show while it happens:
//
//   frame 1     the file is read and parsed; the templates it nests are loaded and parsed, and
//               the assets its fields name (sounds, sprites, materials) are listed with their
//               file sizes
//   frame 2..   the assets are loaded, a budget of bytes a frame (at least one asset a frame)
//   next        single mode: the open scenes' objects are destroyed (all but those kept across
//               scene changes); the scene's objects are built and woken, and have their first
//               frame (Start, Update, drawing) while the load is still under way
//   next        the load is done
//
// Progress runs from 0 to 0.9 with the bytes read (the scene, its templates, its assets), stays
// at 0.9 while the objects are built and becomes 1 when the load is done; it never goes back.
// The work of a frame depends on the data alone, never on the clock, so a run takes the same
// frames every time. Loads and unloads run one after the other, in the order asked.
//
// Objects created while the game runs (a level, a window) belong to the active scene: the first
// opened, or the last one opened in single mode. Unloading the active scene destroys them too.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/ref.h"
#include "platform/data/json_util.h"

namespace ink {

class Engine;

// Reads the scene and instantiates its objects as scene roots, in file order; each root is woken
// as it is placed. The caller destroys the previous scene's objects first. False, with the error
// reported, when the name is not a valid resource path or the file is missing or does not parse;
// data errors inside the file are reported and skipped, and the scene still loads.
bool LoadScene(Engine& engine, std::string_view sceneName, DataErrors* errors = nullptr);

enum class LoadSceneMode { Single, Additive };

// A load or unload asked of a SceneManager.
class SceneOperation {
 public:
  enum class Kind { Load, Unload };

  Kind kind() const { return kind_; }
  const std::string& sceneName() const { return scene_; }
  bool isDone() const { return done_; }
  // 0..1, see the top of the file. An unload goes from 0 to 1 when done.
  float progress() const { return progress_; }
  // Done without effect: the scene could not be read, or was not open (the log says why).
  bool failed() const { return failed_; }

 private:
  friend class SceneManager;
  enum class Stage { Read, Assets, Build, FirstFrame };

  Kind kind_ = Kind::Load;
  LoadSceneMode mode_ = LoadSceneMode::Single;
  std::string scene_;
  Stage stage_ = Stage::Read;
  bool done_ = false;
  bool failed_ = false;
  float progress_ = 0;
  // A load's data while it runs.
  Json json_;
  std::vector<std::pair<std::function<void()>, uintmax_t>> assets_;  // loads and their bytes
  size_t nextAsset_ = 0;
  uintmax_t loadedBytes_ = 0;
  uintmax_t totalBytes_ = 0;
};

class SceneManager : public EngineSystem {
 public:
  static constexpr uintmax_t kDefaultBytesPerFrame = uintmax_t{1} << 20;

  explicit SceneManager(Engine& engine);
  static SceneManager* Of(const Engine& engine) { return engine.GetSystem<SceneManager>(); }

  // Opens a scene at once, as LoadScene does; in single mode the open scenes' objects (all but
  // those kept across scene changes) are destroyed first, once the file has been read.
  bool Load(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single,
            DataErrors* errors = nullptr);
  // Starts loading a scene over the next frames.
  std::shared_ptr<const SceneOperation> LoadAsync(std::string_view name,
                                                  LoadSceneMode mode = LoadSceneMode::Single);
  // Starts unloading an open scene: its objects are destroyed in the next frame. It fails when
  // the scene is not open or is the only one open (create an empty scene first).
  std::shared_ptr<const SceneOperation> UnloadAsync(std::string_view name);
  // A new empty scene, opened alongside the others.
  void CreateScene(std::string name);

  int sceneCount() const { return static_cast<int>(scenes_.size()); }
  std::vector<std::string> sceneNames() const;
  // The scene that objects created while the game runs belong to; empty with no scene open.
  std::string activeScene() const;
  // A load is under way (asked and not done yet).
  bool isLoading() const;

  // How many bytes of assets a frame loads (at least one asset a frame loads in any case).
  void SetBytesPerFrame(uintmax_t bytes) { bytesPerFrame_ = bytes; }
  uintmax_t bytesPerFrame() const { return bytesPerFrame_; }

  void BeginFrame() override;

 private:
  struct OpenScene {
    std::string name;
    std::vector<Ref<GameObject>> roots;
  };

  std::shared_ptr<SceneOperation> Queue(SceneOperation::Kind kind, std::string_view name,
                                        LoadSceneMode mode);
  // One frame's share of the operation; true when it is done.
  bool Advance(SceneOperation& op);
  bool Read(SceneOperation& op);
  void LoadAssets(SceneOperation& op);
  void Build(SceneOperation& op);
  void Unload(SceneOperation& op);
  void Fail(SceneOperation& op, const std::string& why);
  void Open(const std::string& name, const std::vector<GameObject*>& roots, LoadSceneMode mode);
  void SetProgress(SceneOperation& op);
  OpenScene* FindScene(std::string_view name);

  Engine& engine_;
  uintmax_t bytesPerFrame_ = kDefaultBytesPerFrame;
  std::vector<OpenScene> scenes_;  // the active scene first
  std::deque<std::shared_ptr<SceneOperation>> operations_;
};

}  // namespace ink
