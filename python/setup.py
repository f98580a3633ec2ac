"""Builds the extension vell._vell with CMake (CMakeLists.txt in this folder)
for the interpreter that runs the build."""

import glob
import os
import pathlib
import re
import shutil
import subprocess
import sys
import sysconfig

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = pathlib.Path(__file__).resolve().parent


def project_version():
    """The one version of the project: project(Vell VERSION ...) in the source
    tree around this folder, or else the installed Vell package's version file
    found through CMAKE_PREFIX_PATH."""
    tree = HERE.parent / "CMakeLists.txt"
    if tree.is_file():
        found = re.search(r"project\(Vell VERSION ([0-9.]+)", tree.read_text(encoding="utf-8"))
        if found:
            return found.group(1)
    for prefix in filter(None, os.environ.get("CMAKE_PREFIX_PATH", "").split(os.pathsep)):
        for path in glob.glob(os.path.join(prefix, "lib*", "cmake", "Vell", "VellConfigVersion.cmake")):
            found = re.search(r'set\(PACKAGE_VERSION "([0-9.]+)"\)', pathlib.Path(path).read_text())
            if found:
                return found.group(1)
    raise SystemExit("vell: no version found: build inside the Vell source tree, "
                     "or name an installed Vell package in CMAKE_PREFIX_PATH")


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        package = build / "package"
        configure = [
            "cmake", "-S", str(HERE), "-B", str(build),
            "-DCMAKE_BUILD_TYPE=Release",
            f"-DPython3_EXECUTABLE={sys.executable}",
            f"-DVELL_PYTHON_PACKAGE_DIR={package}",
        ]
        try:
            import pybind11
            configure.append(f"-Dpybind11_DIR={pybind11.get_cmake_dir()}")
        except ImportError:
            pass  # CMake looks where the system keeps it
        if shutil.which("ninja") and "CMAKE_GENERATOR" not in os.environ:
            configure += ["-G", "Ninja"]
        subprocess.run(configure, check=True)
        subprocess.run(["cmake", "--build", str(build), "--target", "vell_python",
                        "--config", "Release"], check=True)
        built = package / ("_vell" + sysconfig.get_config_var("EXT_SUFFIX"))
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)


# The wheel's metadata carries the project's licence: the copy beside this
# file is taken from the top of the source tree on every build.
if (HERE.parent / "LICENSE").is_file():
    shutil.copyfile(HERE.parent / "LICENSE", HERE / "LICENSE")

setup(version=project_version(), ext_modules=[Extension("vell._vell", sources=[])], cmdclass={"build_ext": CMakeBuild})
