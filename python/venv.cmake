# SPDX-License-Identifier: MIT
# A fresh venv at VENV with Debian's packages visible (numpy, pandas, dask,
# pytest, hypothesis), and the one wheel of DIST installed into it.
file(GLOB rad ${DIST}/pwdchiffre-*.whl)
list(LENGTH rad anzahl)
if(NOT anzahl EQUAL 1)
  message(FATAL_ERROR "nicht genau ein Rad in ${DIST}: ${rad}")
endif()
execute_process(COMMAND ${PYTHON} -m venv --clear --system-site-packages ${VENV}
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${VENV}/bin/python -m pip install -q --no-index --no-deps
                        --disable-pip-version-check ${rad} COMMAND_ERROR_IS_FATAL ANY)
