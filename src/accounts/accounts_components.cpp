/*
 * Tells the component registry how to build three kinds of component and fill their fields from
 * scene data. Each reader function gets the new component and a field reader, and hands over
 * setters that store the objects found.
 */
#include "accounts/accounts_components.h"

#include "accounts/auth_controller.h"
#include "accounts/sign_in_with_apple.h"
#include "accounts/tamper_reaction.h"
#include "engine/component_registry.h"
#include "engine/field_reader.h"

namespace lex {

namespace {

// The setter keeps a reference to the field itself, so the component must still exist, at the same
// place, when the reader calls it.
auto ObjectInto(engine::Ref<engine::SceneObject>& field) {
  return [&field](engine::SceneObject* object) { field = object; };
}

}  // namespace

void RegisterAccountsComponents(engine::ComponentRegistry& registry) {
  registry.Register<AuthController>("AuthController", [](AuthController& c, engine::FieldReader& f) {
    f.Object("loginForm", ObjectInto(c.loginForm));
    f.Object("buttonsObj", ObjectInto(c.buttonsObj));
    f.Object("zorelImg", ObjectInto(c.zorelImg));
    f.Object("nameInput", ObjectInto(c.nameInput));
    f.Object("signUpButton", ObjectInto(c.signUpButton));
    f.Object("facebookButton", ObjectInto(c.facebookButton));
    c.facebookCodeDialog = f.TemplateField("facebookCodeDialog");
  });
  registry.Register<SignInWithApple>("SignInWithApple", [](SignInWithApple& c, engine::FieldReader& f) {
    f.Object("signInButton", ObjectInto(c.signInButton));
  });
  registry.Register<TamperReaction>("TamperReaction");
}

}  // namespace lex
