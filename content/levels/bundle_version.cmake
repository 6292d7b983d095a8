# cmake -DBUNDLES=<files> -DOUTPUT=<config.json> -P bundle_version.cmake
# Writes the remote configuration seed {"entries":{"bundle_version":"<N>"}}. N is a 32-bit number
# taken from the bundles' contents, so it changes whenever a packed level changes.
set(digests "")
foreach(bundle IN LISTS BUNDLES)
  file(SHA256 "${bundle}" digest)
  string(APPEND digests "${digest}")
endforeach()
string(SHA256 combined "${digests}")
string(SUBSTRING "${combined}" 0 8 leading)
math(EXPR version "0x${leading}" OUTPUT_FORMAT DECIMAL)
file(WRITE "${OUTPUT}" "{\"entries\":{\"bundle_version\":\"${version}\"}}\n")
