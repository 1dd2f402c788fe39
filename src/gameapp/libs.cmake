# The game host encrypts its data and save files with OpenSSL's libcrypto.
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
target_link_libraries(engine_gameapp PUBLIC OpenSSL::Crypto)
