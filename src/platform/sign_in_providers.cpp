/*
 * Answers sign-in calls on devices without the provider by returning a finished task whose result
 * has just its error text set. The arguments are ignored and nothing is waited for, so callers
 * meet the failure where they handle any other result.
 */
#include "platform/apple_sign_in.h"
#include "platform/facebook.h"

namespace platform {

engine::Task<FacebookLoginResult> UnavailableFacebook::LogInWithReadPermissions(std::vector<std::string>) {
  FacebookLoginResult result;
  result.error = "Facebook is not set up on this device";
  return engine::Task<FacebookLoginResult>::FromResult(result);
}

engine::Task<FacebookGraphResult> UnavailableFacebook::GraphGet(const std::string&) {
  FacebookGraphResult result;
  result.error = "Facebook is not set up on this device";
  return engine::Task<FacebookGraphResult>::FromResult(result);
}

engine::Task<AppleSignInResult> UnsupportedAppleSignIn::LoginWithAppleId(bool, bool) {
  AppleSignInResult result;
  result.error = "Sign in with Apple is not offered on this device";
  return engine::Task<AppleSignInResult>::FromResult(result);
}

}  // namespace platform
