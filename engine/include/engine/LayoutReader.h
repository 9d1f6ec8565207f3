// LayoutReader: builds node trees from layout documents (JSON, see docs/layout-format.md),
// binds named members, resolves button selectors, tells nodes when loading has finished,
// and plays the document's named animation sequences.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/Control.h"
#include "engine/JsonPtr.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Node.h"

struct json_t;

namespace engine {

// A menu item's action; control buttons use ControlHandler (engine/Control.h).
using MenuHandler = MenuCallback;

// Maps selector names written in a layout to handlers on a target.
class LayoutSelectorResolver {
 public:
  virtual ~LayoutSelectorResolver() = default;
  virtual MenuHandler onResolveMenuItemSelector(Node* target, const std::string& selector) { return {}; }
  virtual ControlHandler onResolveControlSelector(Node* target, const std::string& selector) { return {}; }
};

// Takes named nodes of a layout; answers false for names it does not hold.
class LayoutMemberBinder {
 public:
  virtual ~LayoutMemberBinder() = default;
  virtual bool onAssignMember(Node* target, const std::string& memberName, Node* node) = 0;
};

// Told once the whole tree of the document has been built.
class LayoutLoadListener {
 public:
  virtual ~LayoutLoadListener() = default;
  virtual void onNodeLoaded(Node* node) = 0;
};

class LayoutAnimationDelegate {
 public:
  virtual ~LayoutAnimationDelegate() = default;
  virtual void completedAnimationSequenceNamed(const std::string& name) = 0;
};

// Plays a document's named sequences on the nodes it built.
class LayoutAnimationManager : public Ref {
 public:
  struct Keyframe {
    double time;
    float values[2];
  };
  struct Track {
    WeakPtr<Node> node;
    std::string property;  // position, scale, rotation, opacity, visible
    std::vector<Keyframe> keys;
  };
  struct SequenceInfo {
    std::string name, next;
    double duration = 0;
    bool autoPlay = false;
    std::vector<Track> tracks;
  };

  // Starts a sequence; false (logged) for an unknown name. Replaces a running one.
  bool runAnimationsForSequenceNamed(const std::string& name);
  const std::string& getRunningSequenceName() const { return m_running; }
  std::vector<std::string> getSequenceNames() const;
  void setDelegate(LayoutAnimationDelegate* delegate) { m_delegate = delegate; }
  LayoutAnimationDelegate* getDelegate() const { return m_delegate; }
  // The node the sequences' clock runs on (the document's root).
  void setRootNode(Node* root) { m_root = root; }
  SequenceInfo* findSequence(const std::string& name);
  void addSequence(SequenceInfo sequence) { m_sequences.push_back(std::move(sequence)); }
  // The auto-play sequence, or "".
  std::string autoPlaySequenceName() const;

 private:
  void finish(const std::string& name);

  std::vector<SequenceInfo> m_sequences;
  WeakPtr<Node> m_root;
  LayoutAnimationDelegate* m_delegate = nullptr;
  std::string m_running;
};

// Makes nodes by class name: the engine's classes, plus those the game registers.
class LayoutLoaderLibrary : public Ref {
 public:
  using Factory = std::function<RefPtr<Node>()>;
  // A library holding the engine's default node classes.
  static RefPtr<LayoutLoaderLibrary> newDefaultLibrary();
  // Registers (or replaces) the factory of a custom class.
  void registerLoader(const std::string& className, Factory factory);
  const Factory* findLoader(const std::string& className) const;

 private:
  LayoutLoaderLibrary() = default;
  std::map<std::string, Factory> m_custom;
};

class LayoutReader : public Ref {
 public:
  // `owner` receives the members marked "owner" and resolves their selectors (may be null).
  static RefPtr<LayoutReader> create(LayoutLoaderLibrary* library, Node* owner = nullptr);

  // The document's root, or null and a logged error naming the file and the fault.
  RefPtr<Node> readNodeGraphFromFile(const std::string& fileName);
  RefPtr<Node> readNodeGraphFromString(const std::string& json, const std::string& nameForErrors);
  // A layout file's parsed JSON, shared with every reader (parsed once, again when its text changes);
  // null and a logged error when the file is missing or not JSON.
  static JsonPtr parsedDocument(const std::string& fileName);
  // The manager of the last document read (its root is that document's root).
  LayoutAnimationManager* getAnimationManager() const { return m_animations.get(); }

  // Applies a class's own properties; the engine's classes register here (see LayoutClasses.cpp).
  using PropertyApplier = std::function<bool(Node* node, const char* key, json_t* value, LayoutReader& reader)>;
  using ClassMaker = std::function<RefPtr<Node>(json_t* properties, LayoutReader& reader)>;
  struct ClassInfo {
    ClassMaker make;
    PropertyApplier apply;   // answers false for keys it does not know
    std::string base;        // a class whose keys also apply ("" for Node)
  };
  static void registerEngineClass(const std::string& name, ClassInfo info);

  // Reads `fileName` with `factory` making the nodes the layout names `className`: the root, or
  // null and a logged error. `animations` (may be null) receives the document's manager.
  static RefPtr<Node> readRoot(const std::string& className, LayoutLoaderLibrary::Factory factory,
                               const std::string& fileName, RefPtr<LayoutAnimationManager>* animations);
  // Logs a document whose root is not of the class the caller asked for.
  static void logWrongRoot(const std::string& className, const std::string& fileName);

  // Helpers for appliers: the handlers a selector names on the document's targets.
  MenuHandler resolveMenuSelector(const std::string& selector, const std::string& targetName);
  ControlHandler resolveControlSelector(const std::string& selector, const std::string& targetName);
  const std::string& currentFile() const { return m_file; }

 private:
  LayoutReader() = default;
  // The parsed JSON (a new reference), or null and a logged error.
  static json_t* parseDocument(const std::string& json, const std::string& nameForErrors);
  // Builds the tree of a parsed document; the document is only read.
  RefPtr<Node> readDocument(json_t* doc, const std::string& nameForErrors);
  RefPtr<Node> readNode(json_t* object, Node* parent, Size parentSize);
  // The node of a layout object's class (or custom class); null (logged) when it cannot be made.
  RefPtr<Node> makeNode(const char* className, const char* customClass, json_t* properties);
  RefPtr<Node> makeCustomNode(const char* customClass);
  // Reads the object's "children" into `node`; a child that cannot be read is logged and skipped.
  void readChildren(json_t* object, Node* node, const char* className);
  // Whether every file a node's properties name lies inside the asset folders (each one outside logged).
  static bool namesStayInAssets(json_t* properties, const std::string& file);
  // The same for a node and all its descendants; stops at the first that names a file outside.
  static bool treeNamesStayInAssets(json_t* object, const std::string& file);
  // Whether doc is the cached document of fileName, whose names were all checked when it was parsed.
  static bool namesCheckedAtParse(const std::string& fileName, json_t* doc);
  void applyCommon(Node* node, json_t* properties, Size parentSize);
  void applyClass(Node* node, const std::string& className, json_t* properties);
  void bindMember(Node* node, json_t* object);
  void readAnimations(Node* node, json_t* object);
  void notifyLoaded(Node* node);

  RefPtr<LayoutLoaderLibrary> m_library;
  Node* m_owner = nullptr;
  Node* m_root = nullptr;
  std::string m_file;
  RefPtr<LayoutAnimationManager> m_animations;
  std::vector<WeakPtr<Node>> m_built;  // in the order they were made
  bool m_namesChecked = false;         // the document being read was checked whole when parsed
};

// Makes a T wherever a layout names T's class. A class that keeps its constructor private names
// LayoutLoader<T> its friend.
template <typename T>
struct LayoutLoader {
  static LayoutLoaderLibrary::Factory factory() {
    return [] { return RefPtr<Node>(new T()); };
  }
};

// The root of `fileName` as a T, made by `factory` where the layout names `className`; null and
// a logged error when the file is missing or broken or its root is of another class.
// `animations` (may be null) receives the document's animation manager.
template <typename T>
RefPtr<T> readLayoutRoot(const std::string& className, const std::string& fileName,
                         LayoutLoaderLibrary::Factory factory = LayoutLoader<T>::factory(),
                         RefPtr<LayoutAnimationManager>* animations = nullptr) {
  const RefPtr<Node> root = LayoutReader::readRoot(className, std::move(factory), fileName, animations);
  RefPtr<T> typed(dynamic_cast<T*>(root.get()));
  if (root && !typed) LayoutReader::logWrongRoot(className, fileName);
  return typed;
}

}  // namespace engine

// Binds one layout member inside an onAssignMember implementation: when `name` matches,
// checks the node's kind (a wrong kind is an assertion failure logged with file, function
// and line), stores it in `member` (a plain pointer or a RefPtr) and answers true.
#define LAYOUT_BIND_MEMBER(memberName, nameLiteral, Type, member)                              \
  if ((memberName) == nameLiteral) {                                                          \
    Type* typed_ = dynamic_cast<Type*>(node);                                                 \
    if (ENGINE_ASSERT(typed_ != nullptr, "layout member " nameLiteral " is not a " #Type)) { \
      member = typed_;                                                                        \
    }                                                                                         \
    return true;                                                                              \
  }
