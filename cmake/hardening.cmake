# The hardening Debian builds its programs with (dpkg-buildflags with hardening=+all): code
# that runs at any address, canaries in every function with arrays or addresses taken, checked
# string and memory calls where the sizes are known, format strings that cannot be data, and
# the relocations done and made read-only before main. The programs stay static
# (torvik_static_link links them -static-pie).
add_compile_options(-fPIE -fstack-protector-strong -Wformat -Werror=format-security)
# The checked calls need optimisation (glibc warns without it), and the sanitizers check the
# same calls better by themselves.
if(NOT TORVIK_SANITIZE AND NOT TORVIK_FUZZ)
  add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
endif()
add_link_options(-Wl,-z,relro -Wl,-z,now)
