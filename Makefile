# A thin layer over CMake. `make` builds everything into build/,
# `make run` starts the text editor on the demo setup, `make run-fontedit` the font editor on the
# bundled fonts, `make test` runs every test.
BUILD ?= build
JOBS  ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps configure run run-fontedit test bench clean

all: configure
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

run: all
	cd demo && TAVO_HOME=$(CURDIR)/$(BUILD)/home ../$(BUILD)/tavo

# In the text editor's home, C:\HP\KESTRA, among the fonts of `make run`: a font saved there
# under the name TAVO.PAR gives (HPFONT8.GRB) is the one tavo then starts with.
run-fontedit: all
	cd $(BUILD)/home && TAVO_HOME=$(CURDIR)/$(BUILD)/home ../fontedit

test: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: configure
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	for b in $(BUILD)/bench/*_bench; do $$b; done

clean:
	rm -rf $(BUILD)
