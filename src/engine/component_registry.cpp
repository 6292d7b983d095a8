/*
 * Fills the table that maps a kind name to a factory and a field reader, and defines the readers
 * for the engine's own kinds. Constructing a registry registers those kinds at once, so later
 * registrations add to them or replace them. A reader takes a component that already exists and
 * overwrites its members from a FieldReader, mostly passing the member's current value as the
 * default so that an absent field changes nothing. Enum fields travel as integers and are cast
 * back, which ties the name lists here to the enum declarations.
 */
#include "engine/component_registry.h"

#include <nlohmann/json.hpp>

#include "engine/field_reader.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout_components.h"
#include "engine/ui/text.h"
#include "engine/world/animator.h"
#include "engine/world/camera.h"
#include "engine/world/collider2d.h"
#include "engine/world/particle_system.h"
#include "engine/world/sprite_renderer.h"

namespace engine {

// The map member is already constructed when this body runs, so registering into *this is fine
// here.
ComponentRegistry::ComponentRegistry() { RegisterEngineComponents(*this); }

// Registering a name again replaces its factory and reader, so the last registration wins.
void ComponentRegistry::Register(const std::string& name, ComponentKind kind) { kinds_[name] = std::move(kind); }

// The pointer leads into the map. Adding other names leaves it valid, since unordered_map does not
// move its elements on a rehash, but registering the same name again changes what it points to.
const ComponentKind* ComponentRegistry::Find(const std::string& name) const {
  auto it = kinds_.find(name);
  return it == kinds_.end() ? nullptr : &it->second;
}

namespace {

using Json = nlohmann::ordered_json;

// The order matters: the result is cast straight to TextAlignment, so these names must stand in
// the order of that enum's values. Inserting or moving one shifts the meaning of those after it.
#define ALIGNMENTS \
  { "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight" }

void ReadGraphic(Graphic& g, FieldReader& f) {
  g.color = f.ColorValue("color", g.color);
  // Read after the colour so that it overrides the colour's own alpha. A file may also give alpha
  // alone: 0.5 then keeps the default tint at half opacity.
  if (f.Has("alpha")) g.color.a = f.Float("alpha", g.color.a);
  g.raycastTarget = f.Bool("raycastTarget", g.raycastTarget);
}

void ReadImage(Image& image, FieldReader& f) {
  ReadGraphic(image, f);
  image.sprite = f.SpriteField("sprite");
  image.preserveAspect = f.Bool("preserveAspect", image.preserveAspect);
  // The current value goes in as an int and comes back as one, so the list must follow the order
  // of Image::Type.
  image.type = static_cast<Image::Type>(f.Enum("imageType", {"Simple", "Sliced", "Filled"}, int(image.type)));
  image.fillMethod =
      static_cast<Image::FillMethod>(f.Enum("fillMethod", {"Horizontal", "Vertical", "Radial360"}, int(image.fillMethod)));
  image.fillOrigin = f.Int("fillOrigin", image.fillOrigin);
  image.fillClockwise = f.Bool("fillClockwise", image.fillClockwise);
  image.fillAmount = f.Float("fillAmount", image.fillAmount);
}

void ReadText(Text& text, FieldReader& f) {
  ReadGraphic(text, f);
  text.kind = static_cast<Text::Kind>(f.Enum("kind", {"RtlAware", "Ui", "World"}, int(text.kind)));
  text.text = f.String("text", text.text);
  text.isRightToLeft = f.Bool("rightToLeft", text.isRightToLeft);
  text.forceFix = f.Bool("forceFix", text.forceFix);
  text.fontSize = f.Float("fontSize", text.fontSize);
  text.bold = f.Bool("bold", text.bold);
  text.alignment = static_cast<TextAlignment>(f.Enum("alignment", ALIGNMENTS, int(text.alignment)));
  text.wrap = f.Bool("wrap", text.wrap);
  text.bestFit = f.Bool("bestFit", text.bestFit);
  text.minSize = f.Float("minSize", text.minSize);
  text.lineSpacing = f.Float("lineSpacing", text.lineSpacing);
  // Either end is enough to switch the gradient on; the end that is not given keeps the colour the
  // component already has.
  if (f.Has("gradientTop") || f.Has("gradientBottom")) {
    text.gradient = true;
    text.gradientTop = f.ColorValue("gradientTop", text.gradientTop);
    text.gradientBottom = f.ColorValue("gradientBottom", text.gradientBottom);
  }
}

// Leaves the padding untouched unless all four numbers are valid, so a bad entry cannot leave it
// half changed.
void ReadPadding(Padding& p, FieldReader& f) {
  if (!f.Has("padding")) return;
  const Json* v = f.Raw("padding");
  bool ok = v->is_array() && v->size() == 4;
  // Stops at the first element that is not an integer. [10, 10, 5.5, 0] fails at index 2, and 5.0
  // would fail as well, because JSON numbers written with a fraction are stored as floats.
  for (size_t i = 0; ok && i < 4; ++i) ok = (*v)[i].is_number_integer();
  if (!ok) {
    f.Error("padding is [left, right, top, bottom] in whole units");
    return;
  }
  p = {(*v)[0].get<int>(), (*v)[1].get<int>(), (*v)[2].get<int>(), (*v)[3].get<int>()};
}

// Takes the common base class, so the horizontal and the vertical group are registered with this
// one reader.
void ReadLine(HorizontalOrVerticalLayoutGroup& g, FieldReader& f) {
  ReadPadding(g.padding, f);
  g.childAlignment = static_cast<TextAlignment>(f.Enum("childAlignment", ALIGNMENTS, int(g.childAlignment)));
  g.spacing = f.Float("spacing", g.spacing);
  g.childControlWidth = f.Bool("childControlWidth", g.childControlWidth);
  g.childControlHeight = f.Bool("childControlHeight", g.childControlHeight);
  g.childForceExpandWidth = f.Bool("childForceExpandWidth", g.childForceExpandWidth);
  g.childForceExpandHeight = f.Bool("childForceExpandHeight", g.childForceExpandHeight);
  g.reverseArrangement = f.Bool("reverseArrangement", g.reverseArrangement);
}

// Unlike the line groups, spacing here is a vector, with one value for each axis.
void ReadGrid(GridLayoutGroup& g, FieldReader& f) {
  ReadPadding(g.padding, f);
  g.childAlignment = static_cast<TextAlignment>(f.Enum("childAlignment", ALIGNMENTS, int(g.childAlignment)));
  g.cellSize = f.Vector2("cellSize", g.cellSize);
  g.spacing = f.Vector2("spacing", g.spacing);
  g.startCorner = static_cast<GridLayoutGroup::Corner>(
      f.Enum("startCorner", {"UpperLeft", "UpperRight", "LowerLeft", "LowerRight"}, int(g.startCorner)));
  g.startAxis = static_cast<GridLayoutGroup::Axis>(f.Enum("startAxis", {"Horizontal", "Vertical"}, int(g.startAxis)));
  g.constraint = static_cast<GridLayoutGroup::Constraint>(
      f.Enum("constraint", {"Flexible", "FixedColumnCount", "FixedRowCount"}, int(g.constraint)));
  g.constraintCount = f.Int("constraintCount", g.constraintCount);
}

void ReadAnimator(Animator& a, FieldReader& f) {
  a.defaultState = f.String("defaultState");
  a.speed = f.Float("speed", a.speed);
  if (const Json* states = f.Raw("states")) {
    // Returns from the whole reader, so the transitions below are not read either.
    if (!states->is_object()) return f.Error("states map state names to clips");
    // The ordered JSON type keeps the keys in file order, so the states are appended in the order
    // the file lists them.
    for (auto& [name, clip] : states->items()) {
      AnimatorState state{name, {}};
      state.clip.length = clip.value("length", 0.0f);
      state.clip.loop = clip.value("loop", false);
      // value() returns a copy, or the empty array when the key is absent; the range-for keeps
      // that temporary alive for the whole loop.
      for (auto& t : clip.value("tracks", Json::array())) {
        AnimationTrack track{t.value("path", ""), t.value("property", ""), {}};
        // Each key is a two-number array. [0.5, 1] is kept, while an entry of another length, such
        // as [0.5], is skipped without a message.
        for (auto& key : t.value("keys", Json::array()))
          if (key.is_array() && key.size() == 2) track.keys.push_back({key[0].get<float>(), key[1].get<float>()});
        state.clip.tracks.push_back(track);
      }
      a.states.push_back(state);
    }
  }
  if (const Json* transitions = f.Raw("transitions")) {
    // A transition without "from" gets "*", so {"trigger": "Open", "to": "Shown"} is stored as
    // "*", "Open", "Shown".
    for (auto& t : *transitions)
      a.transitions.push_back({t.value("from", "*"), t.value("trigger", ""), t.value("to", "")});
  }
}

void ReadParticles(ParticleSystem& p, FieldReader& f) {
  p.duration = f.Float("duration", p.duration);
  p.loop = f.Bool("loop", p.loop);
  p.playOnAwake = f.Bool("playOnAwake", p.playOnAwake);
  p.startLifetime = f.Float("startLifetime", p.startLifetime);
  p.startSpeed = f.Float("startSpeed", p.startSpeed);
  p.startSize = f.Float("startSize", p.startSize);
  p.endSizeScale = f.Float("endSizeScale", p.endSizeScale);
  p.startColor = f.ColorValue("startColor", p.startColor);
  p.fadeOut = f.Bool("fadeOut", p.fadeOut);
  p.simulationSpeed = f.Float("simulationSpeed", p.simulationSpeed);
  p.emissionRate = f.Float("emissionRate", p.emissionRate);
  p.burstCount = f.Int("burstCount", p.burstCount);
  p.gravity = f.Float("gravity", p.gravity);
  p.shapeRadius = f.Float("shapeRadius", p.shapeRadius);
  p.spreadDegrees = f.Float("spreadDegrees", p.spreadDegrees);
  p.sprite = f.SpriteField("sprite");
  // The seed passes through int and back, which keeps its bits: a default of 4294967295 goes in as
  // -1 and returns unchanged.
  p.seed = static_cast<uint32_t>(f.Int("seed", static_cast<int>(p.seed)));
}

}  // namespace

// The template argument sets both what the factory creates and what the reader's argument is cast
// to, so the two cannot disagree. The strings are the names that files must use; renaming one
// makes lookups of the old name fail.
void RegisterEngineComponents(ComponentRegistry& r) {
  r.Register<Image>("Image", ReadImage);
  r.Register<Text>("Text", ReadText);
  // Where a literal default is given, as here, an absent field is set to that literal whatever the
  // class initialises it to. Changing such a default in the class alone has no effect on
  // components read this way.
  r.Register<Button>("Button", [](Button& b, FieldReader& f) { b.interactable = f.Bool("interactable", true); });
  r.Register<InputField>("InputField", [](InputField& i, FieldReader& f) {
    i.text = f.String("text");
    i.characterLimit = f.Int("characterLimit", 0);
    f.ComponentRef("textComponent", i.textComponent);
    f.ComponentRef("placeholder", i.placeholder);
  });
  r.Register<HorizontalLayoutGroup>("HorizontalLayoutGroup", ReadLine);
  r.Register<VerticalLayoutGroup>("VerticalLayoutGroup", ReadLine);
  r.Register<GridLayoutGroup>("GridLayoutGroup", ReadGrid);
  r.Register<ContentSizeFitter>("ContentSizeFitter", [](ContentSizeFitter& c, FieldReader& f) {
    // The default 0 selects the first name in the list, Unconstrained.
    c.horizontalFit = static_cast<ContentSizeFitter::Fit>(f.Enum("horizontalFit", {"Unconstrained", "MinSize", "PreferredSize"}, 0));
    c.verticalFit = static_cast<ContentSizeFitter::Fit>(f.Enum("verticalFit", {"Unconstrained", "MinSize", "PreferredSize"}, 0));
  });
  r.Register<LayoutElement>("LayoutElement", [](LayoutElement& e, FieldReader& f) {
    e.ignoreLayout = f.Bool("ignoreLayout", false);
    // An absent size becomes -1, which keeps it distinct from a 0 written in the file.
    e.minWidth = f.Float("minWidth", -1);
    e.minHeight = f.Float("minHeight", -1);
    e.preferredWidth = f.Float("preferredWidth", -1);
    e.preferredHeight = f.Float("preferredHeight", -1);
    e.flexibleWidth = f.Float("flexibleWidth", -1);
    e.flexibleHeight = f.Float("flexibleHeight", -1);
  });
  r.Register<CanvasGroup>("CanvasGroup", [](CanvasGroup& g, FieldReader& f) {
    g.alpha = f.Float("alpha", 1);
    g.interactable = f.Bool("interactable", true);
    g.blocksRaycasts = f.Bool("blocksRaycasts", true);
    g.ignoreParentGroups = f.Bool("ignoreParentGroups", false);
  });
  r.Register<Canvas>("Canvas", [](Canvas& c, FieldReader& f) {
    // The default 0 means Camera, the first name, so a canvas must ask for World explicitly.
    c.renderMode = static_cast<Canvas::RenderMode>(f.Enum("renderMode", {"Camera", "World"}, 0));
    c.referenceResolution = f.Vector2("referenceResolution", c.referenceResolution);
    c.planeDistance = f.Float("planeDistance", c.planeDistance);
    c.overrideSorting = f.Bool("overrideSorting", false);
    c.sortingOrder = f.Int("sortingOrder", 0);
  });
  r.Register<Mask>("Mask", [](Mask& m, FieldReader& f) { m.showMaskGraphic = f.Bool("showMaskGraphic", true); });
  r.Register<Camera>("Camera", [](Camera& c, FieldReader& f) {
    c.orthographicSize = f.Float("orthographicSize", c.orthographicSize);
    c.backgroundColor = f.ColorValue("backgroundColor", c.backgroundColor);
    c.isMain = f.Bool("isMain", true);
  });
  r.Register<SpriteRenderer>("SpriteRenderer", [](SpriteRenderer& s, FieldReader& f) {
    s.sprite = f.SpriteField("sprite");
    s.color = f.ColorValue("color", s.color);
    s.flipX = f.Bool("flipX", false);
    s.flipY = f.Bool("flipY", false);
    s.sortingOrder = f.Int("sortingOrder", 0);
  });
  r.Register<BoxCollider2D>("BoxCollider2D", [](BoxCollider2D& c, FieldReader& f) {
    c.isTrigger = f.Bool("isTrigger", false);
    c.offset = f.Vector2("offset", c.offset);
    c.size = f.Vector2("size", c.size);
  });
  r.Register<CircleCollider2D>("CircleCollider2D", [](CircleCollider2D& c, FieldReader& f) {
    c.isTrigger = f.Bool("isTrigger", false);
    c.offset = f.Vector2("offset", c.offset);
    c.radius = f.Float("radius", c.radius);
  });
  r.Register<Animator>("Animator", ReadAnimator);
  r.Register<ParticleSystem>("ParticleSystem", ReadParticles);
}

}  // namespace engine
