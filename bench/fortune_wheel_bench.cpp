// Figures of the fortune wheel's physics, with the body's values as the fortune area's template
// sets them: a spin from the torque to rest simulated as fast as it goes (steps per second),
// and, printed first, where the torque of each slot brings the wheel to rest and how far that
// is from the slot's centre (the margin to a wrong prize is 22.5 degrees).
//
// The values were found with this table: the start rotation was fixed at 45 degrees (so a slot
// stands under the pointer before the first spin), then inertia and angular drag were searched
// on a grid (steps of 0.0005) for the pair whose worst landing lies closest to its slot's
// centre. Change a value in the template and this table says whether the wheel still pays
// what it aims at.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "app/game_components.h"
#include "engine/resources.h"
#include "engine/runtime.h"
#include "engine/scene_loader.h"
#include "engine/scene_manager.h"
#include "engine/template.h"
#include "fortune/fortune_wheel_manager.h"
#include "fortune/wheel_body.h"
#include "platform/physics2d.h"
#include "support/bench_main.h"

namespace {

using lex::FortuneWheelManager;

struct WheelValues {
  platform::WheelDef def;
  bool clockwise = false;
  float stepsPerSecond = 60;
  float stopBelow = 40;
};

// The wheel's body as the fortune area's template has it.
WheelValues ReadWheelValues() {
  engine::Runtime runtime;
  runtime.Assets().AddRoot(LEXICARTA_CONTENT_DIR);
  runtime.Assets().AddRoot(LEXICARTA_GENERATED_DIR);
  lex::RegisterGameComponents(runtime.Registry());
  std::string error;
  engine::Template area = runtime.Scenes().Loader().GetTemplate("fortune/fortune_area", &error);
  if (!area) {
    std::fprintf(stderr, "fortune_wheel_bench: %s\n", error.c_str());
    std::exit(1);
  }
  const engine::SceneObject* copy = engine::Instantiate(area);
  const engine::SceneObject* wheel = copy->Find("wheel_group/wheel");
  const auto* body = wheel->GetComponent<lex::WheelBody>();
  const auto* manager = copy->GetComponent<FortuneWheelManager>();
  WheelValues values;
  values.def.inertia = body->inertia;
  values.def.angularDamping = body->angularDrag;
  values.def.angleDegrees = wheel->LocalRotation();
  values.clockwise = body->clockwise;
  values.stepsPerSecond = body->stepsPerSecond;
  values.stopBelow = manager->stopRotatingAt;
  return values;
}

const WheelValues& Values() {
  static const WheelValues values = ReadWheelValues();
  return values;
}

struct Landing {
  float rotation = 0;  // 0 to 360
  int steps = 0;
};

// The spin as the game runs it: one torque, fixed steps, stopped after the first step below
// the stopping speed.
Landing SpinToRest(int slot) {
  const WheelValues& v = Values();
  std::unique_ptr<platform::PhysicsWorld> world = platform::Physics::Get().CreateWorld();
  platform::WheelBody& wheel = world->AddWheel(v.def);
  const float torque = FortuneWheelManager::TorqueFor(slot);
  wheel.ApplyTorque(v.clockwise ? -torque : torque);
  Landing landing;
  const float step = 1.0f / v.stepsPerSecond;
  do {
    world->Step(step);
    ++landing.steps;
  } while (std::abs(wheel.AngularVelocity()) >= v.stopBelow && landing.steps < 100000);
  landing.rotation = std::fmod(wheel.AngleDegrees(), 360.0f);
  if (landing.rotation < 0) landing.rotation += 360;
  return landing;
}

void PrintLandings() {
  const WheelValues& v = Values();
  std::printf("wheel: inertia %.4f, angular drag %.4f, start rotation %.1f, %s, %.0f steps a second\n",
              v.def.inertia, v.def.angularDamping, v.def.angleDegrees, v.clockwise ? "clockwise" : "counter-clockwise",
              v.stepsPerSecond);
  std::printf("slot  torque  rests at  reads  off centre  spin\n");
  for (int slot = 0; slot < 8; ++slot) {
    Landing landing = SpinToRest(slot);
    const float read = 360 - landing.rotation;
    const int readSlot = FortuneWheelManager::GetItemIndByDeg(8, read);
    const float off = std::remainder(read - 45.0f * slot, 360.0f);
    std::printf("%4d  %6.0f  %7.2f°  %5d  %9.2f°  %.2f s\n", slot, FortuneWheelManager::TorqueFor(slot), landing.rotation,
                readSlot, off, landing.steps / v.stepsPerSecond);
  }
}

void BM_SpinFromTorqueToRest(benchmark::State& state) {
  const int slot = static_cast<int>(state.range(0));
  long long steps = 0;
  for (auto _ : state) {
    Landing landing = SpinToRest(slot);
    benchmark::DoNotOptimize(landing.rotation);
    steps += landing.steps;
  }
  state.counters["steps/s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SpinFromTorqueToRest)->Arg(0)->Arg(7)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  PrintLandings();
  return bench::RunBenchmarks(argc, argv);
}
