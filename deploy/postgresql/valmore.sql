-- The Valmore ranking's database on PostgreSQL: run once as the database's superuser,
--   sudo -u postgres psql -v ON_ERROR_STOP=1 -v password=… -f valmore.sql
-- The server's role may log in, use its database and own the one schema its tables live in
-- (it makes and updates them when it starts); it cannot make roles or databases, and it holds
-- at most 80 connections: four processes of 18 (--db-connections), and room for a restart.
CREATE ROLE valmore LOGIN PASSWORD :'password' CONNECTION LIMIT 80
    NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION NOBYPASSRLS;
CREATE DATABASE valmore ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0;
REVOKE ALL ON DATABASE valmore FROM PUBLIC;
GRANT CONNECT ON DATABASE valmore TO valmore;
\connect valmore
REVOKE ALL ON SCHEMA public FROM PUBLIC;
CREATE SCHEMA valmore AUTHORIZATION valmore;
ALTER ROLE valmore IN DATABASE valmore SET search_path = valmore;
