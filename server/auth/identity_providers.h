// Where the identity providers answer: the Graph API that vouches for a Facebook access token,
// and Sign in with Apple's authorize page, key set, issuer and our service id (the audience of
// its identity tokens). Settings, so that tests and staging point them at a stand-in.
#pragma once

#include <string>

namespace server {

struct IdentityProviders {
  std::string facebookGraphUrl = "https://graph.facebook.com";
  std::string appleAuthorizeUrl = "https://appleid.apple.com/auth/authorize";
  std::string appleKeysUrl = "https://appleid.apple.com/auth/keys";
  std::string appleIssuer = "https://appleid.apple.com";
  std::string appleClientId;  // empty: Sign in with Apple is not set up
  // This server's address as a browser reaches it (the callback's base); empty: the link domain.
  std::string publicUrl;
};

}  // namespace server
