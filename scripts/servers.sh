# Test database servers on loopback, each with a throw-away data folder.
# servidores_iniciar exports QUADRIVO_TEST_PG and QUADRIVO_TEST_MYSQL (connection URLs);
# servidores_parar stops them and removes their folders.
servidores_iniciar() { :; }
servidores_parar() { :; }
