<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="pt_BR">
<context>
    <name>RotinasTestes</name>
    <message>
        <source>IP inválido: </source>
        <translation>Invalid IP: </translation>
    </message>
    <message>
        <source>ERRO LEITURA</source>
        <translation>READ ERROR</translation>
    </message>
    <message>
        <source>Confirmar</source>
        <translation>Confirm</translation>
    </message>
</context>
<context>
    <name>zeda::Mensagens</name>
    <message>
        <source>Erro desconhecido.</source>
        <translation>Unknown error.</translation>
    </message>
</context>
<context>
    <name>zeda::TFormAtualizaFirmware</name>
    <message>
        <source>Iniciando comunicação com o equipamento...</source>
        <translation>Starting communication with the device...</translation>
    </message>
    <message>
        <source>Salvando configurações...</source>
        <translation>Saving configurations...</translation>
    </message>
    <message>
        <source>Invocando bootloader...</source>
        <translation>Invoking the boot loader...</translation>
    </message>
    <message>
        <source>Atualizando firmware...</source>
        <translation>Updating firmware...</translation>
    </message>
    <message>
        <source>Resetando o equipamento...</source>
        <translation>Resetting the device...</translation>
    </message>
    <message>
        <source>Restaurando configurações...</source>
        <translation>Restoring configurations...</translation>
    </message>
    <message>
        <source>Atualizando Aplicação...</source>
        <translation>Updating Application...</translation>
    </message>
    <message>
        <source>Equipamento</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>Arquivo de boot loader</source>
        <translation>Boot loader file</translation>
    </message>
    <message>
        <source>Carregar arquivo de boot loader</source>
        <translation>Load boot loader file</translation>
    </message>
    <message>
        <source>&amp;Repetir</source>
        <translation>&amp;Retry</translation>
    </message>
    <message>
        <source>Repete o processo de atualização</source>
        <translation>Repeats the update process</translation>
    </message>
    <message>
        <source>Abortar</source>
        <translation>Abort</translation>
    </message>
    <message>
        <source>Finaliza o processo de atualização</source>
        <translation>Ends the update process</translation>
    </message>
    <message>
        <source>Clique Repetir para tentar novamente.</source>
        <translation>Click Retry to try again.</translation>
    </message>
    <message>
        <source>Fechar</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Atualizado com sucesso.</source>
        <translation>Updated successfully.</translation>
    </message>
    <message>
        <source>Versão: %s</source>
        <translation>Version: %s</translation>
    </message>
    <message>
        <source>Tem certeza que quer abortar a atualização?</source>
        <translation>Are you sure you want to abort the update?</translation>
    </message>
</context>
<context>
    <name>zeda::TFormComparacaoFrota</name>
    <message>
        <source>Comparação de configurações</source>
        <translation>Configuration comparison</translation>
    </message>
    <message>
        <source>Copiar CSV</source>
        <translation>Copy CSV</translation>
    </message>
    <message>
        <source>Copiar a tabela como CSV</source>
        <translation>Copy the table as CSV</translation>
    </message>
    <message>
        <source>Fechar</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Configuração</source>
        <translation>Configuration</translation>
    </message>
    <message>
        <source>Leitura</source>
        <translation>Reading</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>ok</translation>
    </message>
</context>
<context>
    <name>zeda::TFormConfiguracoes</name>
    <message>
        <source>Selecione pelo menos um coletor</source>
        <translation>Select at least one device</translation>
    </message>
    <message>
        <source>Configurar múltiplos coletores</source>
        <translation>Configure several devices</translation>
    </message>
    <message>
        <source>Configurações para %s</source>
        <translation>Configurations for %s</translation>
    </message>
    <message>
        <source>Fechar</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>&amp;Carregar do arquivo...</source>
        <translation>&amp;Load from file...</translation>
    </message>
    <message>
        <source>&amp;Salvar em arquivo...</source>
        <translation>&amp;Save to file...</translation>
    </message>
    <message>
        <source>Comparar</source>
        <translation>Compare</translation>
    </message>
    <message>
        <source>Ler as configurações de todos os equipamentos e mostrá-las lado a lado</source>
        <translation>Read the configurations of every device and show them side by side</translation>
    </message>
    <message>
        <source>Ler:</source>
        <translation>Read:</translation>
    </message>
    <message>
        <source>Decimal</source>
        <translation>Decimal</translation>
    </message>
    <message>
        <source>Hexa</source>
        <translation>Hex</translation>
    </message>
    <message>
        <source>&amp;Ler todas</source>
        <translation>&amp;Read all</translation>
    </message>
    <message>
        <source>&amp;Alt. todas</source>
        <translation>&amp;Change all</translation>
    </message>
    <message>
        <source>Alterar todas as configurações marcadas</source>
        <translation>Change all marked configurations</translation>
    </message>
    <message>
        <source>Salv. todas</source>
        <translation>Save all</translation>
    </message>
    <message>
        <source>Alterar e salvar em memória não-volátil todas as configurações marcadas</source>
        <translation>Change and save all marked configurations in non-volatile memory</translation>
    </message>
    <message>
        <source>Log:</source>
        <translation>Log:</translation>
    </message>
    <message>
        <source>Ler</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>Alterar</source>
        <translation>Change</translation>
    </message>
    <message>
        <source>Alterar na memória do terminal</source>
        <translation>Change in the device's memory</translation>
    </message>
    <message>
        <source>Salvar</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Alterar e salvar em memória não-volátil</source>
        <translation>Change and save in non-volatile memory</translation>
    </message>
    <message>
        <source>Salvar configurações</source>
        <translation>Save configurations</translation>
    </message>
    <message>
        <source>Carregar configurações</source>
        <translation>Load configurations</translation>
    </message>
    <message>
        <source>Arquivos de configuração (*.ini)</source>
        <translation>Configuration files (*.ini)</translation>
    </message>
    <message>
        <source>Todos (*)</source>
        <translation>All (*)</translation>
    </message>
    <message>
        <source>%s esta configuração para todos os equipamentos?</source>
        <translation>%s this configuration on every device?</translation>
    </message>
    <message>
        <source>Houve erros na atualização.</source>
        <translation>There were errors in the update.</translation>
    </message>
    <message>
        <source>Marque pelo menos uma configuração para alterar.</source>
        <translation>Mark at least one configuration to change.</translation>
    </message>
    <message>
        <source>%s todas as configurações marcadas para todos os equipamentos?</source>
        <translation>%s all marked configurations on every device?</translation>
    </message>
    <message>
        <source>%s todas as configurações marcadas?</source>
        <translation>%s all marked configurations?</translation>
    </message>
</context>
<context>
    <name>zeda::TFormConfiguracoesBusca</name>
    <message>
        <source>Portas inválidas na lista.</source>
        <translation>Invalid ports in the list.</translation>
    </message>
    <message>
        <source>Endereço de rede inválido.</source>
        <translation>Invalid network address.</translation>
    </message>
    <message>
        <source>Máscara de rede inválida.</source>
        <translation>Invalid network mask.</translation>
    </message>
    <message>
        <source>Combinação inválida de IP/máscara.</source>
        <translation>Invalid IP/mask combination.</translation>
    </message>
    <message>
        <source>Opções para buscar coletores</source>
        <translation>Options for searching devices</translation>
    </message>
    <message>
        <source>Sub-redes adicionais</source>
        <translation>Additional subnets</translation>
    </message>
    <message>
        <source>Endereço</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Máscara</source>
        <translation>Mask</translation>
    </message>
    <message>
        <source>&amp;Adicionar</source>
        <translation>&amp;Add</translation>
    </message>
    <message>
        <source>Remover</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Nome DNS:</source>
        <translation>DNS name:</translation>
    </message>
    <message>
        <source>Resolver</source>
        <translation>Resolve</translation>
    </message>
    <message>
        <source>Portas adicionais (além da porta padrão 5546)</source>
        <translation>Additional ports (besides the default port 5546)</translation>
    </message>
    <message>
        <source>Lista de portas (UDP), separadas por vírgula:</source>
        <translation>List of ports (UDP), separated by commas:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Aguarde...</source>
        <translation>Please wait...</translation>
    </message>
    <message>
        <source>O nome &apos;%s&apos; não foi encontrado no DNS.</source>
        <translation>The name &apos;%s&apos; was not found in the DNS.</translation>
    </message>
</context>
<context>
    <name>zeda::TFormConfirmacao</name>
    <message>
        <source>Confirmação</source>
        <translation>Confirmation</translation>
    </message>
    <message>
        <source>&amp;Sim</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>&amp;Não</source>
        <translation>&amp;No</translation>
    </message>
</context>
<context>
    <name>zeda::TFormEntrarSenha</name>
    <message>
        <source>Entrar senha de criptografia</source>
        <translation>Enter encryption password</translation>
    </message>
    <message>
        <source>Informar senha de criptografia:</source>
        <translation>Enter the encryption password:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>zeda::TFormExpandeOpcoes</name>
    <message>
        <source>Fechar</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Valor fora da faixa 0 a %1</source>
        <translation>Value outside the range 0 to %1</translation>
    </message>
</context>
<context>
    <name>zeda::TFormMostrarGrupo</name>
    <message>
        <source>Fechar</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>zeda::TFormNovoEquipamento</name>
    <message>
        <source>Adicionar equipamento</source>
        <translation>Add device</translation>
    </message>
    <message>
        <source>IP:</source>
        <translation>IP:</translation>
    </message>
    <message>
        <source>Número de série:</source>
        <translation>Serial number:</translation>
    </message>
    <message>
        <source>Porta:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>Padrão</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;Ok</translation>
    </message>
    <message>
        <source>&amp;Cancelar</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>Informe um IP válido.</source>
        <translation>Enter a valid IP.</translation>
    </message>
    <message>
        <source>Informe um número de série válido.</source>
        <translation>Enter a valid serial number.</translation>
    </message>
    <message>
        <source>Informe uma porta válida (inteiro entre 0 e 65535)</source>
        <translation>Enter a valid port (integer between 0 and 65535)</translation>
    </message>
</context>
<context>
    <name>zeda::TFormProtegerChave</name>
    <message>
        <source>Definir chave de criptografia</source>
        <translation>Set encryption key</translation>
    </message>
    <message>
        <source>Proteger com nova senha de criptografia:</source>
        <translation>Protect with a new encryption password:</translation>
    </message>
    <message>
        <source>Confirme a senha:</source>
        <translation>Confirm the password:</translation>
    </message>
    <message>
        <source>Desproteger</source>
        <translation>Unprotect</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Informe a senha.</source>
        <translation>Enter the password.</translation>
    </message>
    <message>
        <source>Senhas não conferem.</source>
        <translation>Passwords do not match.</translation>
    </message>
</context>
<context>
    <name>zeda::TFormResumoAtualizacao</name>
    <message>
        <source>Resultado da atualização</source>
        <translation>Update result</translation>
    </message>
    <message>
        <source>%d de %d equipamentos atualizados.</source>
        <translation>%d of %d devices updated.</translation>
    </message>
    <message>
        <source>Equipamento</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>Endereço</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Resultado</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>&amp;Copiar</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>Copia o resultado como texto</source>
        <translation>Copies the result as text</translation>
    </message>
    <message>
        <source>Fechar</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Atualizado</source>
        <translation>Updated</translation>
    </message>
    <message>
        <source>Atualizado - versão %s</source>
        <translation>Updated - version %s</translation>
    </message>
    <message>
        <source>Falhou</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>Abortado</source>
        <translation>Aborted</translation>
    </message>
    <message>
        <source>Versão anterior</source>
        <translation>Version before</translation>
    </message>
    <message>
        <source>Versão final</source>
        <translation>Version after</translation>
    </message>
    <message>
        <source>Inalterado</source>
        <translation>Unchanged</translation>
    </message>
    <message>
        <source>Falhou na etapa %d (%s)</source>
        <translation>Failed at step %d (%s)</translation>
    </message>
    <message>
        <source>Abortado na etapa %d (%s)</source>
        <translation>Aborted at step %d (%s)</translation>
    </message>
</context>
<context>
    <name>zeda::TFormTestes</name>
    <message>
        <source>Informações</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Dispositivos</source>
        <translation>Devices</translation>
    </message>
    <message>
        <source>Mensagens</source>
        <translation>Messages</translation>
    </message>
    <message>
        <source>Imagem</source>
        <translation>Image</translation>
    </message>
    <message>
        <source>Notificações</source>
        <translation>Notifications</translation>
    </message>
    <message>
        <source>Configuração</source>
        <translation>Configuration</translation>
    </message>
    <message>
        <source>Etc.</source>
        <translation>Etc.</translation>
    </message>
    <message>
        <source>Arquivos</source>
        <translation>Files</translation>
    </message>
    <message>
        <source>Config. IP</source>
        <translation>IP settings</translation>
    </message>
    <message>
        <source>(interno)</source>
        <translation>(internal)</translation>
    </message>
    <message>
        <source>Testes de hardware</source>
        <translation>Hardware tests</translation>
    </message>
    <message>
        <source>Número de série:</source>
        <translation>Serial number:</translation>
    </message>
    <message>
        <source>Endereço IP:</source>
        <translation>IP address:</translation>
    </message>
    <message>
        <source>&amp;Ativar comunicação</source>
        <translation>&amp;Enable communication</translation>
    </message>
    <message>
        <source>Timeout grande</source>
        <translation>Long timeout</translation>
    </message>
    <message>
        <source>Tipo:</source>
        <translation>Type:</translation>
    </message>
    <message>
        <source>Fechar</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Identificação</source>
        <translation>Identification</translation>
    </message>
    <message>
        <source>Versão:</source>
        <translation>Version:</translation>
    </message>
    <message>
        <source>Ler</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>Mostrar ao ativar comunicação</source>
        <translation>Show when communication is enabled</translation>
    </message>
    <message>
        <source>Endereço IP inválido</source>
        <translation>Invalid IP address</translation>
    </message>
    <message>
        <source>Escolha ou digite um número de série</source>
        <translation>Choose or type a serial number</translation>
    </message>
    <message>
        <source>Erro: </source>
        <translation>Error: </translation>
    </message>
    <message>
        <source>Comunicação não está ativada. Ativar comunicação?</source>
        <translation>Communication is not enabled. Enable communication?</translation>
    </message>
</context>
<context>
    <name>zeda::TFormZEDAPrincipal</name>
    <message>
        <source>Carregar arquivo de firmware</source>
        <translation>Load firmware file</translation>
    </message>
    <message>
        <source>Firmware files (*.imb *.bin)</source>
        <translation>Firmware files (*.imb *.bin)</translation>
    </message>
    <message>
        <source>Você deve executar esse programa como administrador para limpar a tabela ARP.</source>
        <translation>You must run this program as administrator to clear the ARP table.</translation>
    </message>
    <message>
        <source>Tabela ARP foi apagada com êxito.</source>
        <translation>The ARP table was cleared successfully.</translation>
    </message>
    <message>
        <source>Versão %s</source>
        <translation>Version %s</translation>
    </message>
    <message>
        <source>Ferramenta de manutenção dos equipamentos Brevanor.</source>
        <translation>Maintenance tool for Brevanor devices.</translation>
    </message>
    <message>
        <source>Esta função ainda não está disponível nesta versão do console.</source>
        <translation>This function is not available yet in this version of the console.</translation>
    </message>
    <message>
        <source>MJ: sim</source>
        <translation>MW: yes</translation>
    </message>
    <message>
        <source>MJ: não</source>
        <translation>MW: no</translation>
    </message>
    <message>
        <source>%d equipamento(s)</source>
        <translation>%d device(s)</translation>
    </message>
    <message>
        <source>Excluir o equipamento %s?</source>
        <translation>Delete the device %s?</translation>
    </message>
    <message>
        <source>Monitorar: sim</source>
        <translation>Monitor: yes</translation>
    </message>
    <message>
        <source>Monitorar: não</source>
        <translation>Monitor: no</translation>
    </message>
    <message>
        <source> (Monitorando)</source>
        <translation> (Monitoring)</translation>
    </message>
    <message>
        <source>&amp;Arquivo</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>&amp;Equipamentos</source>
        <translation>&amp;Devices</translation>
    </message>
    <message>
        <source>Avançado</source>
        <translation>Advanced</translation>
    </message>
    <message>
        <source>&amp;Mais</source>
        <translation>&amp;More</translation>
    </message>
    <message>
        <source>Idioma</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Aj&amp;uda</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>Carregar arquivo de firmware...</source>
        <translation>Load firmware file...</translation>
    </message>
    <message>
        <source>Atualizar firmware...</source>
        <translation>Update firmware...</translation>
    </message>
    <message>
        <source>Recarregar lista</source>
        <translation>Reload list</translation>
    </message>
    <message>
        <source>Selecionar todos</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>Copiar lista</source>
        <translation>Copy list</translation>
    </message>
    <message>
        <source>Ver config/status</source>
        <translation>View config/status</translation>
    </message>
    <message>
        <source>Configurações...</source>
        <translation>Configurations...</translation>
    </message>
    <message>
        <source>Testes de hardware...</source>
        <translation>Hardware tests...</translation>
    </message>
    <message>
        <source>Reset completo</source>
        <translation>Full reset</translation>
    </message>
    <message>
        <source>&amp;Reset completo</source>
        <translation>&amp;Full reset</translation>
    </message>
    <message>
        <source>Invocar Boot Loader</source>
        <translation>Invoke Boot Loader</translation>
    </message>
    <message>
        <source>Reset (só funciona em boot loader)</source>
        <translation>Reset (works only in boot loader)</translation>
    </message>
    <message>
        <source>Restaurar configurações...</source>
        <translation>Restore configurations...</translation>
    </message>
    <message>
        <source>Opções de busca...</source>
        <translation>Search options...</translation>
    </message>
    <message>
        <source>Adicionar equipamento...</source>
        <translation>Add device...</translation>
    </message>
    <message>
        <source>Limpar Tabela ARP</source>
        <translation>Clear ARP Table</translation>
    </message>
    <message>
        <source>Sobre o ZEDA...</source>
        <translation>About ZEDA...</translation>
    </message>
    <message>
        <source>Recarregar</source>
        <translation>Reload</translation>
    </message>
    <message>
        <source>Recarregar lista (F5)</source>
        <translation>Reload list (F5)</translation>
    </message>
    <message>
        <source>Firmware...</source>
        <translation>Firmware...</translation>
    </message>
    <message>
        <source>Carregar arquivo de firmware (Ctrl+O)</source>
        <translation>Load firmware file (Ctrl+O)</translation>
    </message>
    <message>
        <source>Atualizar</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>Atualizar firmware</source>
        <translation>Update firmware</translation>
    </message>
    <message>
        <source>Configs...</source>
        <translation>Configs...</translation>
    </message>
    <message>
        <source>Configurações</source>
        <translation>Configurations</translation>
    </message>
    <message>
        <source>Testes...</source>
        <translation>Tests...</translation>
    </message>
    <message>
        <source>Testes de hardware (Ctrl+T)</source>
        <translation>Hardware tests (Ctrl+T)</translation>
    </message>
    <message>
        <source>Chave...</source>
        <translation>Key...</translation>
    </message>
    <message>
        <source>Chave do equipamento</source>
        <translation>Device key</translation>
    </message>
    <message>
        <source>Usar chave</source>
        <translation>Use key</translation>
    </message>
    <message>
        <source>A porta 5546/udp está sendo usada por outra aplicação.</source>
        <translation>Port 5546/udp is being used by another application.</translation>
    </message>
    <message>
        <source>Após parar a aplicação, a lista de coletores será atualizada.</source>
        <translation>Once that application stops, the device list will be updated.</translation>
    </message>
    <message>
        <source>Monitorar novos equipamentos automaticamente</source>
        <translation>Monitor new devices automatically</translation>
    </message>
    <message>
        <source>Multi-janela: permite abrir múltiplas janelas de teste</source>
        <translation>Multi-window: allows opening several test windows</translation>
    </message>
    <message>
        <source>Arquivo de firmware a ser usado (duplo clique para alterar)</source>
        <translation>Firmware file to be used (double click to change)</translation>
    </message>
    <message>
        <source>Selecione um item</source>
        <translation>Select an item</translation>
    </message>
    <message>
        <source>Resetando...</source>
        <translation>Resetting...</translation>
    </message>
    <message>
        <source>Não foi possível restaurar as configurações.</source>
        <translation>The configurations could not be restored.</translation>
    </message>
    <message>
        <source>Arquivo de firmware não foi carregado.</source>
        <translation>The firmware file was not loaded.</translation>
    </message>
    <message>
        <source>Tem certeza que quer atualizar o firmware dos equipamentos selecionados?</source>
        <translation>Are you sure you want to update the firmware of the selected devices?</translation>
    </message>
    <message>
        <source>Atualizando...</source>
        <translation>Updating...</translation>
    </message>
    <message>
        <source>%s em %s</source>
        <translation>%s in %s</translation>
    </message>
    <message>
        <source>%d de %d</source>
        <translation>%d of %d</translation>
    </message>
</context>
<context>
    <name>zeda::TFrameLigaDesliga</name>
    <message>
        <source>Led verde</source>
        <translation>Green LED</translation>
    </message>
    <message>
        <source>Led vermelho</source>
        <translation>Red LED</translation>
    </message>
    <message>
        <source>Backlight</source>
        <translation>Backlight</translation>
    </message>
    <message>
        <source>Buzzer</source>
        <translation>Buzzer</translation>
    </message>
    <message>
        <source>Acionamento1</source>
        <translation>Output1</translation>
    </message>
    <message>
        <source>Acionamento2</source>
        <translation>Output2</translation>
    </message>
    <message>
        <source>Acionamento3</source>
        <translation>Output3</translation>
    </message>
    <message>
        <source>Acionamento4</source>
        <translation>Output4</translation>
    </message>
    <message>
        <source>tempo:</source>
        <translation>time:</translation>
    </message>
</context>
<context>
    <name>zeda::TListaEquipamentos</name>
    <message>
        <source>Nº Série</source>
        <translation>Serial No.</translation>
    </message>
    <message>
        <source>Tipo</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Versão</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>IP:Porta</source>
        <translation>IP:Port</translation>
    </message>
    <message>
        <source>IP</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>MAC</source>
        <translation>MAC</translation>
    </message>
    <message>
        <source>Vs.Hw.</source>
        <translation>Hw.Ver.</translation>
    </message>
    <message>
        <source>Vs.BL</source>
        <translation>BL Ver.</translation>
    </message>
    <message>
        <source>CPU</source>
        <translation>CPU</translation>
    </message>
    <message>
        <source>Servidor</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>NetMask</source>
        <translation>NetMask</translation>
    </message>
    <message>
        <source>Gateway</source>
        <translation>Gateway</translation>
    </message>
</context>
<context>
    <name>zeda::TPainelDetalhes</name>
    <message>
        <source> - mais informações</source>
        <translation> - more information</translation>
    </message>
    <message>
        <source>MAC:</source>
        <translation>MAC:</translation>
    </message>
    <message>
        <source>Versão do hardware:</source>
        <translation>Hardware version:</translation>
    </message>
    <message>
        <source>Versão do boot loader:</source>
        <translation>Boot loader version:</translation>
    </message>
    <message>
        <source>CPU:</source>
        <translation>CPU:</translation>
    </message>
    <message>
        <source>Máscara de rede:</source>
        <translation>Network mask:</translation>
    </message>
    <message>
        <source>Gateway:</source>
        <translation>Gateway:</translation>
    </message>
    <message>
        <source>Mostrar coluna na lista</source>
        <translation>Show column in the list</translation>
    </message>
</context>
<context>
    <name>zeda::TSecaoArquivos</name>
    <message>
        <source>&amp;Ir</source>
        <translation>&amp;Go</translation>
    </message>
    <message>
        <source>Acima</source>
        <translation>Up</translation>
    </message>
    <message>
        <source>Baixar arquivos do equipamento para o computador</source>
        <translation>Download files from the device to the computer</translation>
    </message>
    <message>
        <source>Subir arquivos do computador para o equipamento</source>
        <translation>Upload files from the computer to the device</translation>
    </message>
    <message>
        <source>Atualiza a base de impressões</source>
        <translation>Updates the fingerprint base</translation>
    </message>
    <message>
        <source>Tempo:</source>
        <translation>Time:</translation>
    </message>
    <message>
        <source>Nome</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Tamanho</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>Data/hora</source>
        <translation>Date/time</translation>
    </message>
    <message>
        <source>Atualizar</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>Atualizando...</source>
        <translation>Refreshing...</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Gerar arquivo LC (fmt.0)</source>
        <translation>Generate LC file (fmt.0)</translation>
    </message>
    <message>
        <source>Gerar arquivo LC (fmt.1)</source>
        <translation>Generate LC file (fmt.1)</translation>
    </message>
    <message>
        <source>Subir como...</source>
        <translation>Upload as...</translation>
    </message>
    <message>
        <source>Subir como &apos;%s&apos;</source>
        <translation>Upload as &apos;%s&apos;</translation>
    </message>
    <message>
        <source>Renomear</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>Pasta Local</source>
        <translation>Local Folder</translation>
    </message>
    <message>
        <source>Baixar</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>Baixar...</source>
        <translation>Download...</translation>
    </message>
    <message>
        <source>Excluir</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Excluir...</source>
        <translation>Delete...</translation>
    </message>
    <message>
        <source>Tem certeza que quer renomear o arquivo &apos;%s&apos; para &apos;%s&apos;?</source>
        <translation>Are you sure you want to rename the file &apos;%s&apos; to &apos;%s&apos;?</translation>
    </message>
    <message>
        <source>Excluir o arquivo </source>
        <translation>Delete the file </translation>
    </message>
    <message>
        <source>Excluir arquivo</source>
        <translation>Delete file</translation>
    </message>
    <message>
        <source>Nome do arquivo remoto:</source>
        <translation>Remote file name:</translation>
    </message>
    <message>
        <source>Baixar arquivo</source>
        <translation>Download file</translation>
    </message>
    <message>
        <source>Nome do arquivo destino</source>
        <translation>Target file name</translation>
    </message>
    <message>
        <source>Entre o nome do arquivo:</source>
        <translation>Enter the file name:</translation>
    </message>
    <message>
        <source>ontem </source>
        <translation>yesterday </translation>
    </message>
    <message>
        <source>Tempo decorrido: </source>
        <translation>Elapsed time: </translation>
    </message>
    <message>
        <source>(desde %s)</source>
        <translation>(since %s)</translation>
    </message>
    <message>
        <source>Listando diretório</source>
        <translation>Listing directory</translation>
    </message>
    <message>
        <source>Nome de arquivo recusado: &quot;%s&quot;</source>
        <translation>File name refused: &quot;%s&quot;</translation>
    </message>
    <message>
        <source>=&gt; arquivo </source>
        <translation>=&gt; file </translation>
    </message>
    <message>
        <source>&lt;= arquivo </source>
        <translation>&lt;= file </translation>
    </message>
    <message>
        <source>O equipamento não tem o arquivo &quot;%s&quot;.</source>
        <translation>The device has no file &quot;%s&quot;.</translation>
    </message>
    <message>
        <source>Arquivo grande demais: %s</source>
        <translation>File too large: %s</translation>
    </message>
    <message>
        <source>Arquivo </source>
        <translation>File </translation>
    </message>
    <message>
        <source> excluído.</source>
        <translation> deleted.</translation>
    </message>
    <message>
        <source>Gerando arquivo...</source>
        <translation>Generating file...</translation>
    </message>
    <message>
        <source>%d templates, %d erros</source>
        <translation>%d templates, %d errors</translation>
    </message>
    <message>
        <source>Para atualizar a base, faltam os seguintes arquivos:&#xd;
</source>
        <translation>To update the base, the following files are missing:&#xd;
</translation>
    </message>
    <message>
        <source>Alguns templates serão incluídos e outros excluídos - ok?</source>
        <translation>Some templates will be added and others removed - ok?</translation>
    </message>
    <message>
        <source>A atualização da base substituirá toda a base pelos novos arquivos, inclusive o cadastro de impressões digitais. Tem certeza que quer atualizar?</source>
        <translation>Updating the base will replace the whole base with the new files, the fingerprint records included. Are you sure you want to update?</translation>
    </message>
    <message>
        <source>O arquivo de templates (NT) está faltando. </source>
        <translation>The templates file (NT) is missing. </translation>
    </message>
    <message>
        <source>Deseja tentar atualizar a base sem biometria?</source>
        <translation>Do you want to try updating the base without biometrics?</translation>
    </message>
</context>
<context>
    <name>zeda::TSecaoCatraca</name>
    <message>
        <source>Relatório catraca</source>
        <translation>Turnstile report</translation>
    </message>
    <message>
        <source>Passagens Sentido 1:</source>
        <translation>Passages direction 1:</translation>
    </message>
    <message>
        <source>Passagens Sentido 2:</source>
        <translation>Passages direction 2:</translation>
    </message>
    <message>
        <source>P.S.1 não autorizadas:</source>
        <translation>Unauthorised P.D.1:</translation>
    </message>
    <message>
        <source>P.S.2 não autorizadas:</source>
        <translation>Unauthorised P.D.2:</translation>
    </message>
    <message>
        <source>Status:</source>
        <translation>Status:</translation>
    </message>
    <message>
        <source>Zerar</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>Status catraca</source>
        <translation>Turnstile status</translation>
    </message>
    <message>
        <source>Sentido 1</source>
        <translation>Direction 1</translation>
    </message>
    <message>
        <source>Sentido 2</source>
        <translation>Direction 2</translation>
    </message>
    <message>
        <source>Permitida:</source>
        <translation>Permitted:</translation>
    </message>
    <message>
        <source>Registrada:</source>
        <translation>Registered:</translation>
    </message>
    <message>
        <source>Reg.não autoriz.:</source>
        <translation>Reg. unauthorised:</translation>
    </message>
    <message>
        <source>Falha mecânica:</source>
        <translation>Mechanical failure:</translation>
    </message>
    <message>
        <source>Falha sensor</source>
        <translation>Sensor failure</translation>
    </message>
    <message>
        <source>Sensores</source>
        <translation>Sensors</translation>
    </message>
    <message>
        <source>Sentido</source>
        <translation>Direction</translation>
    </message>
    <message>
        <source>(?)</source>
        <translation>(?)</translation>
    </message>
    <message>
        <source>(girando)</source>
        <translation>(turning)</translation>
    </message>
    <message>
        <source>(repouso)</source>
        <translation>(at rest)</translation>
    </message>
    <message>
        <source>Ler relatório</source>
        <translation>Read report</translation>
    </message>
    <message>
        <source>Atualizar continuamente</source>
        <translation>Refresh continuously</translation>
    </message>
    <message>
        <source>Acionar catraca para teste</source>
        <translation>Drive the turnstile for a test</translation>
    </message>
    <message>
        <source>por:</source>
        <translation>for:</translation>
    </message>
    <message>
        <source>Aciona no Sentido 1 (dispositivo 5)</source>
        <translation>Drives direction 1 (device 5)</translation>
    </message>
    <message>
        <source>Aciona no Sentido 2 (dispositivo 6)</source>
        <translation>Drives direction 2 (device 6)</translation>
    </message>
    <message>
        <source>Ambos</source>
        <translation>Both</translation>
    </message>
    <message>
        <source>ERRO: </source>
        <translation>ERROR: </translation>
    </message>
    <message>
        <source>Status catraca = $</source>
        <translation>Turnstile status = $</translation>
    </message>
</context>
<context>
    <name>zeda::TSecaoChave</name>
    <message>
        <source>Chave criptografia</source>
        <translation>Encryption key</translation>
    </message>
    <message>
        <source>Situação:</source>
        <translation>Status:</translation>
    </message>
    <message>
        <source>Entrar senha...</source>
        <translation>Enter password...</translation>
    </message>
    <message>
        <source>Proteger...</source>
        <translation>Protect...</translation>
    </message>
    <message>
        <source>Desproteger...</source>
        <translation>Unprotect...</translation>
    </message>
    <message>
        <source>desconhecida</source>
        <translation>unknown</translation>
    </message>
    <message>
        <source>Erro comunic.</source>
        <translation>Comm. error</translation>
    </message>
    <message>
        <source>N/A&#xd;
(versão não suporta)</source>
        <translation>N/A&#xd;
(version does not support it)</translation>
    </message>
    <message>
        <source>Desprotegido</source>
        <translation>Unprotected</translation>
    </message>
    <message>
        <source>PROTEGIDO</source>
        <translation>PROTECTED</translation>
    </message>
    <message>
        <source>PROTEGIDO
(chave diferente)</source>
        <translation>PROTECTED
(different key)</translation>
    </message>
</context>
<context>
    <name>zeda::TSecaoConfigIP</name>
    <message>
        <source>Enviar para</source>
        <translation>Send to</translation>
    </message>
    <message>
        <source>Broadcast</source>
        <translation>Broadcast</translation>
    </message>
    <message>
        <source>IP atual</source>
        <translation>Current IP</translation>
    </message>
    <message>
        <source>Núm. de série:</source>
        <translation>Serial no.:</translation>
    </message>
    <message>
        <source>Alterar IP do terminal:</source>
        <translation>Change terminal IP:</translation>
    </message>
    <message>
        <source>Máscara de rede:</source>
        <translation>Network mask:</translation>
    </message>
    <message>
        <source>Gateway:</source>
        <translation>Gateway:</translation>
    </message>
    <message>
        <source>nenhum</source>
        <translation>none</translation>
    </message>
    <message>
        <source>Alterar IP do servidor:</source>
        <translation>Change server IP:</translation>
    </message>
    <message>
        <source>esta máquina</source>
        <translation>this computer</translation>
    </message>
    <message>
        <source>Índice servidor:</source>
        <translation>Server index:</translation>
    </message>
    <message>
        <source>Limpar</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>&amp;MAC servidor/gateway:</source>
        <translation>&amp;MAC of server/gateway:</translation>
    </message>
    <message>
        <source>automático</source>
        <translation>automatic</translation>
    </message>
    <message>
        <source>usar IP do gateway:</source>
        <translation>use gateway IP:</translation>
    </message>
    <message>
        <source>Configurar</source>
        <translation>Configure</translation>
    </message>
    <message>
        <source>Configuração atual</source>
        <translation>Current settings</translation>
    </message>
    <message>
        <source>IP do terminal:</source>
        <translation>Terminal IP:</translation>
    </message>
    <message>
        <source>IP do servidor:</source>
        <translation>Server IP:</translation>
    </message>
    <message>
        <source>MAC servidor:</source>
        <translation>Server MAC:</translation>
    </message>
    <message>
        <source>Validando...</source>
        <translation>Validating...</translation>
    </message>
    <message>
        <source>Marque pelo menos uma opção para alterar.</source>
        <translation>Tick at least one option to change.</translation>
    </message>
    <message>
        <source>IP:porta inválido: </source>
        <translation>Invalid IP:port: </translation>
    </message>
    <message>
        <source>Número de série inválido</source>
        <translation>Invalid serial number</translation>
    </message>
    <message>
        <source>Endereço MAC não encontrado - tente informar manualmente.</source>
        <translation>MAC address not found - try entering it by hand.</translation>
    </message>
    <message>
        <source>Endereço MAC inválido.</source>
        <translation>Invalid MAC address.</translation>
    </message>
    <message>
        <source>Configurando...</source>
        <translation>Configuring...</translation>
    </message>
    <message>
        <source>Teste falhou: IP </source>
        <translation>Test failed: IP </translation>
    </message>
    <message>
        <source> retornou num.série </source>
        <translation> returned serial no. </translation>
    </message>
    <message>
        <source> mas deveria ser </source>
        <translation> but should be </translation>
    </message>
    <message>
        <source>Teste falhou: sem resposta</source>
        <translation>Test failed: no answer</translation>
    </message>
    <message>
        <source>OK! Teste funcionou</source>
        <translation>OK! Test worked</translation>
    </message>
    <message>
        <source>? (erro)</source>
        <translation>? (error)</translation>
    </message>
    <message>
        <source>(ERRO)</source>
        <translation>(ERROR)</translation>
    </message>
</context>
<context>
    <name>zeda::TSecaoConfiguracao</name>
    <message>
        <source>Outro arquivo</source>
        <translation>Another file</translation>
    </message>
    <message>
        <source>Nome do arquivo de configuração</source>
        <translation>Configuration file name</translation>
    </message>
    <message>
        <source>Arquivo de configuração (CA)</source>
        <translation>Configuration file (CA)</translation>
    </message>
    <message>
        <source>Arquivo de configuração(%s)</source>
        <translation>Configuration file(%s)</translation>
    </message>
    <message>
        <source>Ler</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>Lendo...</source>
        <translation>Reading...</translation>
    </message>
    <message>
        <source>Salvar</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Salvando...</source>
        <translation>Saving...</translation>
    </message>
    <message>
        <source>Outro...</source>
        <translation>Other...</translation>
    </message>
    <message>
        <source> &amp;Editor </source>
        <translation> &amp;Editor </translation>
    </message>
    <message>
        <source> &amp;Grade </source>
        <translation> &amp;Grid </translation>
    </message>
    <message>
        <source>&amp;Numéricas</source>
        <translation>&amp;Numeric</translation>
    </message>
    <message>
        <source>Modo de operação atual</source>
        <translation>Current operating mode</translation>
    </message>
    <message>
        <source>Off-line</source>
        <translation>Off-line</translation>
    </message>
    <message>
        <source>Alterar modo para off-line</source>
        <translation>Change mode to off-line</translation>
    </message>
    <message>
        <source>On-line</source>
        <translation>On-line</translation>
    </message>
    <message>
        <source>Alterar modo para on-line</source>
        <translation>Change mode to on-line</translation>
    </message>
    <message>
        <source>Opção</source>
        <translation>Option</translation>
    </message>
    <message>
        <source>Valor</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>&amp;Criar nova opção..</source>
        <translation>&amp;Create new option..</translation>
    </message>
    <message>
        <source>Nova opção:</source>
        <translation>New option:</translation>
    </message>
    <message>
        <source>Adicionar</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Opções</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>Nome:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Valor:</source>
        <translation>Value:</translation>
    </message>
    <message>
        <source>Alterar</source>
        <translation>Change</translation>
    </message>
    <message>
        <source>Permanente</source>
        <translation>Permanent</translation>
    </message>
    <message>
        <source>Efetivo</source>
        <translation>Effective</translation>
    </message>
    <message>
        <source>Obter nomes</source>
        <translation>Get names</translation>
    </message>
    <message>
        <source>Configurações numéricas</source>
        <translation>Numeric configurations</translation>
    </message>
    <message>
        <source>Número:</source>
        <translation>Number:</translation>
    </message>
    <message>
        <source>Número</source>
        <translation>Number</translation>
    </message>
    <message>
        <source>Decimal:</source>
        <translation>Decimal:</translation>
    </message>
    <message>
        <source>Hexa:</source>
        <translation>Hex:</translation>
    </message>
    <message>
        <source>Todas...</source>
        <translation>All...</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Máscara:</source>
        <translation>Mask:</translation>
    </message>
    <message>
        <source>Redetectar leitores</source>
        <translation>Re-detect readers</translation>
    </message>
    <message>
        <source>Arquivo vazio</source>
        <translation>Empty file</translation>
    </message>
    <message>
        <source>Arquivo vazio!</source>
        <translation>Empty file!</translation>
    </message>
    <message>
        <source>Excluir opção </source>
        <translation>Delete option </translation>
    </message>
    <message>
        <source>valor aceito</source>
        <translation>value accepted</translation>
    </message>
    <message>
        <source>valor usa default</source>
        <translation>value uses default</translation>
    </message>
    <message>
        <source>opção desconhecida</source>
        <translation>unknown option</translation>
    </message>
    <message>
        <source>Sistema</source>
        <translation>System</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>Display</translation>
    </message>
    <message>
        <source>Captura</source>
        <translation>Capture</translation>
    </message>
    <message>
        <source>Leitores redetectados.</source>
        <translation>Readers re-detected.</translation>
    </message>
    <message>
        <source>&apos;%s&apos; não é um valor inteiro válido</source>
        <translation>&apos;%s&apos; is not a valid integer value</translation>
    </message>
</context>
<context>
    <name>zeda::TSecaoDebugIP</name>
    <message>
        <source>Debug IP (pág.Notificações)</source>
        <translation>Debug IP (Notifications page)</translation>
    </message>
</context>
<context>
    <name>zeda::TSecaoDispositivos</name>
    <message>
        <source>A%1-Acionamento %2</source>
        <translation>A%1-Output %2</translation>
    </message>
    <message>
        <source>Sensor 8 (catraca entrada)</source>
        <translation>Sensor 8 (turnstile entry)</translation>
    </message>
    <message>
        <source>Sensor 9 (catraca saída)</source>
        <translation>Sensor 9 (turnstile exit)</translation>
    </message>
    <message>
        <source>Sensor 12 (GIO IN1)</source>
        <translation>Sensor 12 (GIO IN1)</translation>
    </message>
    <message>
        <source>Sensor 13 (GIO IN2)</source>
        <translation>Sensor 13 (GIO IN2)</translation>
    </message>
    <message>
        <source>Sensor 14 (GIO IN3)</source>
        <translation>Sensor 14 (GIO IN3)</translation>
    </message>
    <message>
        <source>Sensor 15 (GIO IN4)</source>
        <translation>Sensor 15 (GIO IN4)</translation>
    </message>
    <message>
        <source>Sensor %1</source>
        <translation>Sensor %1</translation>
    </message>
    <message>
        <source>Sensores</source>
        <translation>Sensors</translation>
    </message>
    <message>
        <source>Ler</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>Atualizar automaticamente</source>
        <translation>Refresh automatically</translation>
    </message>
    <message>
        <source>mais rapidamente</source>
        <translation>faster</translation>
    </message>
    <message>
        <source>Dispositivos</source>
        <translation>Devices</translation>
    </message>
    <message>
        <source>tempos em centésimos de seg.</source>
        <translation>times in hundredths of a second</translation>
    </message>
    <message>
        <source>Desligar todos</source>
        <translation>Switch all off</translation>
    </message>
    <message>
        <source>Catraca...</source>
        <translation>Turnstile...</translation>
    </message>
    <message>
        <source>Acionamento / Trem de pulso</source>
        <translation>Output / Pulse train</translation>
    </message>
    <message>
        <source>Tempo 1:</source>
        <translation>Time 1:</translation>
    </message>
    <message>
        <source>Tempo 2:</source>
        <translation>Time 2:</translation>
    </message>
    <message>
        <source>Ciclos:</source>
        <translation>Cycles:</translation>
    </message>
    <message>
        <source>Dispositivo:</source>
        <translation>Device:</translation>
    </message>
    <message>
        <source>Inicia ligado</source>
        <translation>Starts on</translation>
    </message>
    <message>
        <source>Acionar</source>
        <translation>Drive</translation>
    </message>
    <message>
        <source>ERRO: </source>
        <translation>ERROR: </translation>
    </message>
</context>
<context>
    <name>zeda::TSecaoImagem</name>
    <message>
        <source>Tamanho:</source>
        <translation>Size:</translation>
    </message>
    <message>
        <source>Leitor:</source>
        <translation>Reader:</translation>
    </message>
    <message>
        <source>Mostrar automatic.</source>
        <translation>Show automatically</translation>
    </message>
    <message>
        <source>Rodar 90º</source>
        <translation>Rotate 90º</translation>
    </message>
    <message>
        <source>Salvar...</source>
        <translation>Save...</translation>
    </message>
    <message>
        <source>Limpar</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Auto-ajuste</source>
        <translation>Auto-fit</translation>
    </message>
    <message>
        <source>Cap.video</source>
        <translation>Capture video</translation>
    </message>
    <message>
        <source>Cont.</source>
        <translation>Cont.</translation>
    </message>
    <message>
        <source>Impressão</source>
        <translation>Fingerprint</translation>
    </message>
    <message>
        <source>Vídeo</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>Ganho:</source>
        <translation>Gain:</translation>
    </message>
    <message>
        <source>T.Integ.</source>
        <translation>Exp. time</translation>
    </message>
    <message>
        <source>Ao vivo</source>
        <translation>Live</translation>
    </message>
    <message>
        <source>Aj.fixo:</source>
        <translation>Fixed adj.:</translation>
    </message>
    <message>
        <source>Bitmaps (*.bmp)</source>
        <translation>Bitmaps (*.bmp)</translation>
    </message>
</context>
<context>
    <name>zeda::TSecaoManutencao</name>
    <message>
        <source>Altera tabela (EXPERIM.)</source>
        <translation>Change table (EXPERIM.)</translation>
    </message>
    <message>
        <source>Tabela:</source>
        <translation>Table:</translation>
    </message>
    <message>
        <source>Arquivo:</source>
        <translation>File:</translation>
    </message>
    <message>
        <source>Enviar</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>Reiniciar equipamento</source>
        <translation>Restart device</translation>
    </message>
    <message>
        <source>Arquivos binários (*.bin)</source>
        <translation>Binary files (*.bin)</translation>
    </message>
    <message>
        <source>Não foi possível ler o arquivo &quot;%s&quot;: %s</source>
        <translation>Could not read the file &quot;%s&quot;: %s</translation>
    </message>
    <message>
        <source>Reiniciar o equipamento?</source>
        <translation>Restart the device?</translation>
    </message>
</context>
<context>
    <name>zeda::TSecaoMensagens</name>
    <message>
        <source>Mensagens</source>
        <translation>Messages</translation>
    </message>
    <message>
        <source>Linha:</source>
        <translation>Line:</translation>
    </message>
    <message>
        <source>Coluna:</source>
        <translation>Column:</translation>
    </message>
    <message>
        <source>Texto:</source>
        <translation>Text:</translation>
    </message>
    <message>
        <source>Tempo:</source>
        <translation>Time:</translation>
    </message>
    <message>
        <source>Escapes (\n etc.)</source>
        <translation>Escapes (\n etc.)</translation>
    </message>
    <message>
        <source>Mostrar mensagem</source>
        <translation>Show message</translation>
    </message>
    <message>
        <source>Limpar mensagens</source>
        <translation>Clear messages</translation>
    </message>
    <message>
        <source>Relógio</source>
        <translation>Clock</translation>
    </message>
    <message>
        <source>Terminal:</source>
        <translation>Terminal:</translation>
    </message>
    <message>
        <source>Data/hora:</source>
        <translation>Date/time:</translation>
    </message>
    <message>
        <source>automát.</source>
        <translation>automatic</translation>
    </message>
    <message>
        <source>atualizar</source>
        <translation>refresh</translation>
    </message>
    <message>
        <source>Ler</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>Ajustar</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>Campo de edição</source>
        <translation>Input field</translation>
    </message>
    <message>
        <source>V. inicial:</source>
        <translation>Initial value:</translation>
    </message>
    <message>
        <source>Tamanho:</source>
        <translation>Size:</translation>
    </message>
    <message>
        <source>Tempo 1:</source>
        <translation>Time 1:</translation>
    </message>
    <message>
        <source>Tempo 2:</source>
        <translation>Time 2:</translation>
    </message>
    <message>
        <source>Opções:</source>
        <translation>Options:</translation>
    </message>
    <message>
        <source>Definir</source>
        <translation>Define</translation>
    </message>
    <message>
        <source>Ler atual</source>
        <translation>Read current</translation>
    </message>
    <message>
        <source>Ler default</source>
        <translation>Read default</translation>
    </message>
    <message>
        <source>Salvar default</source>
        <translation>Save default</translation>
    </message>
    <message>
        <source>(%d caracteres)</source>
        <translation>(%d characters)</translation>
    </message>
    <message>
        <source>ZERADO</source>
        <translation>NOT SET</translation>
    </message>
    <message>
        <source>ERRO: </source>
        <translation>ERROR: </translation>
    </message>
    <message>
        <source>Opções de edição</source>
        <translation>Input options</translation>
    </message>
    <message>
        <source>Mostrar imagem</source>
        <translation>Show image</translation>
    </message>
    <message>
        <source>Nome de arquivo:</source>
        <translation>File name:</translation>
    </message>
    <message>
        <source>X (0..132):</source>
        <translation>X (0..132):</translation>
    </message>
    <message>
        <source>Y (0..132):</source>
        <translation>Y (0..132):</translation>
    </message>
    <message>
        <source>Mostrar</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>Cores de mensagens</source>
        <translation>Message colours</translation>
    </message>
    <message>
        <source>Exemplo de Texto</source>
        <translation>Sample Text</translation>
    </message>
    <message>
        <source>Texto...</source>
        <translation>Text...</translation>
    </message>
    <message>
        <source>Fundo...</source>
        <translation>Background...</translation>
    </message>
    <message>
        <source>Ler atuais</source>
        <translation>Read current</translation>
    </message>
    <message>
        <source>Display ativo</source>
        <translation>Active display</translation>
    </message>
    <message>
        <source>&amp;1-Usuário</source>
        <translation>&amp;1-User</translation>
    </message>
    <message>
        <source>&amp;2-Cliente</source>
        <translation>&amp;2-Customer</translation>
    </message>
    <message>
        <source>&amp;Ambos</source>
        <translation>&amp;Both</translation>
    </message>
    <message>
        <source>Calibração</source>
        <translation>Calibration</translation>
    </message>
    <message>
        <source>Reset display</source>
        <translation>Reset display</translation>
    </message>
    <message>
        <source>e env.msg.</source>
        <translation>and send msg.</translation>
    </message>
</context>
<context>
    <name>zeda::TSecaoNotificacoes</name>
    <message>
        <source>Mostrar automatic.</source>
        <translation>Show automatically</translation>
    </message>
    <message>
        <source>Ignorar heartbeat</source>
        <translation>Ignore heartbeat</translation>
    </message>
    <message>
        <source>Formato cartão antigo</source>
        <translation>Old card format</translation>
    </message>
    <message>
        <source>Mostrar notifs. retransmitidas (para testes)</source>
        <translation>Show repeated notifications (for tests)</translation>
    </message>
    <message>
        <source>Não confirmar notificações (para testes)</source>
        <translation>Do not acknowledge notifications (for tests)</translation>
    </message>
    <message>
        <source>Limpar lista</source>
        <translation>Clear list</translation>
    </message>
    <message>
        <source>Copiar lista</source>
        <translation>Copy list</translation>
    </message>
</context>
<context>
    <name>zeda::TSecaoPWM</name>
    <message>
        <source>Valor inválido</source>
        <translation>Invalid value</translation>
    </message>
    <message>
        <source>Configurações PWM</source>
        <translation>PWM settings</translation>
    </message>
    <message>
        <source>0 - Solenóide 1</source>
        <translation>0 - Solenoid 1</translation>
    </message>
    <message>
        <source>1 - Solenóide 2</source>
        <translation>1 - Solenoid 2</translation>
    </message>
    <message>
        <source>2 - Dispositivo 7</source>
        <translation>2 - Device 7</translation>
    </message>
    <message>
        <source>3 - Dispositivo 8</source>
        <translation>3 - Device 8</translation>
    </message>
    <message>
        <source>Valor ataque:</source>
        <translation>Attack value:</translation>
    </message>
    <message>
        <source>Tempo ataque:</source>
        <translation>Attack time:</translation>
    </message>
    <message>
        <source>V. sustent.:</source>
        <translation>Sustain val.:</translation>
    </message>
    <message>
        <source>T. decair:</source>
        <translation>Decay time:</translation>
    </message>
    <message>
        <source>(em ms)</source>
        <translation>(in ms)</translation>
    </message>
    <message>
        <source>Hexa</source>
        <translation>Hex</translation>
    </message>
    <message>
        <source>Ler</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>Alterar</source>
        <translation>Change</translation>
    </message>
    <message>
        <source>Testar</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>Permanente</source>
        <translation>Permanent</translation>
    </message>
    <message>
        <source>Alterou opção no CA:&#xd;
%s=%s</source>
        <translation>Option changed in CA:&#xd;
%s=%s</translation>
    </message>
    <message>
        <source>Testando solenóide da catraca.&#xd;
Clique OK para voltar a operação normal.</source>
        <translation>Testing the turnstile solenoid.&#xd;
Click OK to return to normal operation.</translation>
    </message>
</context>
<context>
    <name>zeda::TSecaoPin</name>
    <message>
        <source>Programar/enviar PIN</source>
        <translation>Program/send PIN</translation>
    </message>
    <message>
        <source>PIN:</source>
        <translation>PIN:</translation>
    </message>
    <message>
        <source>Tipo:</source>
        <translation>Kind:</translation>
    </message>
    <message>
        <source>Programar</source>
        <translation>Program</translation>
    </message>
    <message>
        <source>Ler</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>Enviar agora</source>
        <translation>Send now</translation>
    </message>
    <message>
        <source>Entrar modo online</source>
        <translation>Enter on-line mode</translation>
    </message>
    <message>
        <source>Entrar modo offline</source>
        <translation>Enter off-line mode</translation>
    </message>
    <message>
        <source>Timeout de notificação</source>
        <translation>Notification time-out</translation>
    </message>
    <message>
        <source>Formato para teclado</source>
        <translation>Keypad format</translation>
    </message>
</context>
<context>
    <name>zeda::TSecaoSerialCartao</name>
    <message>
        <source>Comando não suportado ainda</source>
        <translation>Command not supported yet</translation>
    </message>
    <message>
        <source>Chave inválida</source>
        <translation>Invalid key</translation>
    </message>
    <message>
        <source>Enviar comando serial</source>
        <translation>Send serial command</translation>
    </message>
    <message>
        <source>Serial:</source>
        <translation>Serial:</translation>
    </message>
    <message>
        <source>Comando:</source>
        <translation>Command:</translation>
    </message>
    <message>
        <source>Enviar</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>Enviar Ack</source>
        <translation>Send Ack</translation>
    </message>
    <message>
        <source>Enviar Nak</source>
        <translation>Send Nak</translation>
    </message>
    <message>
        <source>Enviar comando MiFARE</source>
        <translation>Send MiFARE command</translation>
    </message>
    <message>
        <source>0 - Cancelar</source>
        <translation>0 - Cancel</translation>
    </message>
    <message>
        <source>1 - Ler</source>
        <translation>1 - Read</translation>
    </message>
    <message>
        <source>2 - Gravar</source>
        <translation>2 - Write</translation>
    </message>
    <message>
        <source>Bloco:</source>
        <translation>Block:</translation>
    </message>
    <message>
        <source>Chave:</source>
        <translation>Key:</translation>
    </message>
    <message>
        <source>Cartão:</source>
        <translation>Card:</translation>
    </message>
    <message>
        <source>Dados:</source>
        <translation>Data:</translation>
    </message>
</context>
<context>
    <name>zeda::TSecaoSom</name>
    <message>
        <source>Enviar som</source>
        <translation>Send sound</translation>
    </message>
    <message>
        <source>Arquivo:</source>
        <translation>File:</translation>
    </message>
    <message>
        <source>Abrir...</source>
        <translation>Open...</translation>
    </message>
    <message>
        <source>Enviar</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>Pasta:</source>
        <translation>Folder:</translation>
    </message>
    <message>
        <source>Mnn:</source>
        <translation>Mnn:</translation>
    </message>
    <message>
        <source>Escolher arquivo de som</source>
        <translation>Choose sound file</translation>
    </message>
    <message>
        <source>Arquivos de som (*.wav)</source>
        <translation>Sound files (*.wav)</translation>
    </message>
</context>
<context>
    <name>zeda::TSecaoStress</name>
    <message>
        <source>Stress</source>
        <translation>Stress</translation>
    </message>
    <message>
        <source>Parar</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Iniciar</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Comandos/segundo:</source>
        <translation>Commands/second:</translation>
    </message>
    <message>
        <source>Comandos OK:</source>
        <translation>Commands OK:</translation>
    </message>
    <message>
        <source>Comandos Erro:</source>
        <translation>Commands failed:</translation>
    </message>
    <message>
        <source>retransmitidos:</source>
        <translation>retransmitted:</translation>
    </message>
    <message>
        <source>Total de comandos:</source>
        <translation>Total commands:</translation>
    </message>
    <message>
        <source>Tempo decorrido:</source>
        <translation>Elapsed time:</translation>
    </message>
    <message>
        <source>N.Série</source>
        <translation>Serial No.</translation>
    </message>
    <message>
        <source>IP</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Erro</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Marque pelo menos um terminal para stress</source>
        <translation>Tick at least one terminal for the stress test</translation>
    </message>
    <message>
        <source>ontem </source>
        <translation>yesterday </translation>
    </message>
    <message>
        <source>(desde %s)</source>
        <translation>(since %s)</translation>
    </message>
</context>
<context>
    <name>zeda::TSecaoTecladoRemoto</name>
    <message>
        <source>Atualizar</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Auto</translation>
    </message>
</context>
<context>
    <name>zeda::TVisaoConfigStatus</name>
    <message>
        <source>Configurações</source>
        <translation>Configurations</translation>
    </message>
    <message>
        <source>N/A</source>
        <translation>N/A</translation>
    </message>
    <message>
        <source>Configurações - SERVIDOR DIFERENTE</source>
        <translation>Configurations - DIFFERENT SERVER</translation>
    </message>
    <message>
        <source>Configurações - ERRO AO LER</source>
        <translation>Configurations - READ ERROR</translation>
    </message>
</context>
<context>
    <name>zeda::TextoNotificacao</name>
    <message>
        <source>Teclado</source>
        <translation>Keypad</translation>
    </message>
    <message>
        <source>Cartão</source>
        <translation>Card</translation>
    </message>
    <message>
        <source>Heartbeat (sincr.)</source>
        <translation>Heartbeat (sync.)</translation>
    </message>
    <message>
        <source>Sensores</source>
        <translation>Sensors</translation>
    </message>
    <message>
        <source>Imagem perdida</source>
        <translation>Lost image</translation>
    </message>
    <message>
        <source>Registro</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>Notificação</source>
        <translation>Notification</translation>
    </message>
    <message>
        <source>Detalhe</source>
        <translation>Detail</translation>
    </message>
</context>
<context>
    <name>zeda::TextosSistema</name>
    <message>
        <source>O firmware não foi alterado: o equipamento continua com a versão %s.</source>
        <translation>The firmware was not changed: the device still has version %s.</translation>
    </message>
    <message>
        <source>Atualização interrompida pelo usuário.</source>
        <translation>Update interrupted by the user.</translation>
    </message>
    <message>
        <source>O servidor do equipamento foi restaurado.</source>
        <translation>The device&apos;s server was restored.</translation>
    </message>
    <message>
        <source>O equipamento ficou no boot loader, sem a aplicação. Para trazê-lo de volta: %s</source>
        <translation>The device was left in its boot loader, without its application. To bring it back: %s</translation>
    </message>
    <message>
        <source>O servidor do equipamento não foi restaurado. Para restaurá-lo: %s</source>
        <translation>The device&apos;s server was not restored. To restore it: %s</translation>
    </message>
    <message>
        <source>%s e depois %s</source>
        <translation>%s and then %s</translation>
    </message>
    <message>
        <source>Falha ao resetar o equipamento</source>
        <translation>Failed to reset the device</translation>
    </message>
    <message>
        <source>Falha ao restaurar as configurações</source>
        <translation>Failed to restore the configurations</translation>
    </message>
    <message>
        <source>Falha ao iniciar o equipamento</source>
        <translation>Failed to start the device</translation>
    </message>
    <message>
        <source>Falha durante a gravação do arquivo</source>
        <translation>Failure while writing the file</translation>
    </message>
    <message>
        <source>Interrompido pelo usuário</source>
        <translation>Interrupted by the user</translation>
    </message>
    <message>
        <source>Não necessário</source>
        <translation>Not needed</translation>
    </message>
    <message>
        <source>Deseja restaurar as configurações de um arquivo antigo?</source>
        <translation>Restore the configurations from an old file?</translation>
    </message>
    <message>
        <source>O firmware NÃO FOI atualizado. Verifique se o arquivo está correto para este número de série e se não está corrompido.</source>
        <translation>The firmware was NOT updated. Check that the file is right for this serial number and not corrupt.</translation>
    </message>
    <message>
        <source>Os leitores de impressão digital podem não estar funcionando. Favor resetar a placa.</source>
        <translation>The fingerprint readers may not be working. Please reset the board.</translation>
    </message>
    <message>
        <source>Sem aplicação - não é possível ler as configurações</source>
        <translation>No application - the configurations cannot be read</translation>
    </message>
    <message>
        <source>Você deve restaurar configurações manualmente</source>
        <translation>You must restore the configurations by hand</translation>
    </message>
    <message>
        <source>Erro desconhecido</source>
        <translation>Unknown error</translation>
    </message>
    <message>
        <source>Falha ao abrir o arquivo de firmware</source>
        <translation>Could not open the firmware file</translation>
    </message>
    <message>
        <source>Expirado o tempo de envio</source>
        <translation>Sending timed out</translation>
    </message>
    <message>
        <source>Arquivo de firmware corrompido</source>
        <translation>Corrupt firmware file</translation>
    </message>
    <message>
        <source>Erro de comunicação</source>
        <translation>Communication error</translation>
    </message>
    <message>
        <source>Arquivo de firmware impróprio</source>
        <translation>Unsuitable firmware file</translation>
    </message>
    <message>
        <source>Boot loader interrompido</source>
        <translation>Boot loader interrupted</translation>
    </message>
    <message>
        <source>Arquivo de firmware corrompido: %d bytes, menos que um bloco de 128 bytes</source>
        <translation>Corrupt firmware file: %d bytes, less than one 128-byte block</translation>
    </message>
    <message>
        <source>Arquivo de firmware grande demais para este equipamento: %d bytes (no máximo %d)</source>
        <translation>Firmware file too large for this device: %d bytes (at most %d)</translation>
    </message>
    <message>
        <source>Arquivo de firmware vazio: %s</source>
        <translation>Empty firmware file: %s</translation>
    </message>
    <message>
        <source>Arquivo de som inválido (menor que o cabeçalho de %d bytes): %s</source>
        <translation>Invalid sound file (smaller than the %d-byte header): %s</translation>
    </message>
    <message>
        <source>Erro abrindo arquivo: %s</source>
        <translation>Error opening file: %s</translation>
    </message>
    <message>
        <source>Erro lendo arquivo: %s</source>
        <translation>Error reading file: %s</translation>
    </message>
    <message>
        <source>Chave inválida: %s</source>
        <translation>Invalid key: %s</translation>
    </message>
    <message>
        <source>Nome de seção inválido: %s</source>
        <translation>Invalid section name: %s</translation>
    </message>
    <message>
        <source>Valor com quebra de linha na chave %s</source>
        <translation>Value with a line break in key %s</translation>
    </message>
    <message>
        <source>Erro ao gravar o arquivo &quot;%s&quot;: %s</source>
        <translation>Error writing the file &quot;%s&quot;: %s</translation>
    </message>
    <message>
        <source>Erro ao ler o arquivo &quot;%s&quot;: %s</source>
        <translation>Error reading the file &quot;%s&quot;: %s</translation>
    </message>
    <message>
        <source>O arquivo &quot;%s&quot; não existe.</source>
        <translation>The file &quot;%s&quot; does not exist.</translation>
    </message>
    <message>
        <source>A senha contém bytes que não formam um texto válido.</source>
        <translation>The password contains bytes that do not form valid text.</translation>
    </message>
    <message>
        <source>A senha contém o caractere &quot;%s&quot;, que não pode ser usado em senhas de equipamentos. Use letras, algarismos e símbolos do alfabeto latino.</source>
        <translation>The password contains the character &quot;%s&quot;, which cannot be used in device passwords. Use letters, digits and symbols of the Latin alphabet.</translation>
    </message>
    <message>
        <source>Arquivo recebido por TFTP grande demais</source>
        <translation>File received by TFTP too large</translation>
    </message>
    <message>
        <source>Endereço do equipamento não informado</source>
        <translation>Device address not given</translation>
    </message>
    <message>
        <source>Erro ao ler o arquivo enviado por TFTP</source>
        <translation>Error reading the file sent by TFTP</translation>
    </message>
    <message>
        <source>Erro de comunicação TFTP: %s</source>
        <translation>TFTP communication error: %s</translation>
    </message>
    <message>
        <source>Falha ao iniciar a biblioteca de transferência TFTP</source>
        <translation>Could not start the TFTP transfer library</translation>
    </message>
    <message>
        <source>Falha ao iniciar a transferência TFTP</source>
        <translation>Could not start the TFTP transfer</translation>
    </message>
    <message>
        <source>Nome do arquivo remoto não informado</source>
        <translation>Remote file name not given</translation>
    </message>
    <message>
        <source>Não foi possível abrir o arquivo %s</source>
        <translation>Could not open the file %s</translation>
    </message>
    <message>
        <source>Tempo esgotado esperando resposta TFTP do equipamento</source>
        <translation>Timed out waiting for the device&apos;s TFTP answer</translation>
    </message>
    <message>
        <source>Transferência TFTP cancelada</source>
        <translation>TFTP transfer cancelled</translation>
    </message>
    <message>
        <source>Dados com byte 0 não podem ser enviados pela serial.</source>
        <translation>Data with a 0 byte cannot be sent over the serial port.</translation>
    </message>
    <message>
        <source>Data/hora inválida no relógio do equipamento: %.2x-%.2x-%.2x %.2x:%.2x:%.2x</source>
        <translation>Invalid date/time in the device&apos;s clock: %.2x-%.2x-%.2x %.2x:%.2x:%.2x</translation>
    </message>
    <message>
        <source>Data/hora inválida para o relógio do equipamento: %.4d-%.2d-%.2d %.2d:%.2d:%.2d</source>
        <translation>Invalid date/time for the device&apos;s clock: %.4d-%.2d-%.2d %.2d:%.2d:%.2d</translation>
    </message>
    <message>
        <source>Endereço IP inválido: %s</source>
        <translation>Invalid IP address: %s</translation>
    </message>
    <message>
        <source>Comando inválido (%d, %d)</source>
        <translation>Invalid command (%d, %d)</translation>
    </message>
    <message>
        <source>Comunicação interrompida.</source>
        <translation>Communication interrupted.</translation>
    </message>
    <message>
        <source>Comunicação não iniciada.</source>
        <translation>Communication not started.</translation>
    </message>
    <message>
        <source>Env. cmd. para %s: sem comunicação.</source>
        <translation>Sending a command to %s: no communication.</translation>
    </message>
    <message>
        <source>Sem permissão para limpar a tabela ARP.</source>
        <translation>No permission to clear the ARP table.</translation>
    </message>
    <message>
        <source>rtnetlink: sem memória</source>
        <translation>rtnetlink: out of memory</translation>
    </message>
    <message>
        <source>Tamanho da resposta menor que esperado</source>
        <translation>Answer shorter than expected</translation>
    </message>
    <message>
        <source>Erro de seqüência na imagem</source>
        <translation>Sequence error in the image</translation>
    </message>
    <message>
        <source>Texto longo demais para o comando (%d bytes, máximo 255).</source>
        <translation>Text too long for the command (%d bytes, at most 255).</translation>
    </message>
    <message>
        <source>Erro de transferência no arquivo &apos;%s&apos;: sequencial %d não confere com %d.</source>
        <translation>Transfer error in file &apos;%s&apos;: sequence %d does not match %d.</translation>
    </message>
    <message>
        <source>Erro dir: status %d.</source>
        <translation>Directory error: status %d.</translation>
    </message>
    <message>
        <source>Erro download arquivo &apos;%s&apos;: nome diferente: &apos;%s&apos;.</source>
        <translation>Download error, file &apos;%s&apos;: different name: &apos;%s&apos;.</translation>
    </message>
    <message>
        <source>Erro download arquivo &apos;%s&apos;: status %d.</source>
        <translation>Download error, file &apos;%s&apos;: status %d.</translation>
    </message>
    <message>
        <source>Erro enviando arquivo: %d</source>
        <translation>Error sending file: %d</translation>
    </message>
    <message>
        <source>Erro gravando o arquivo recebido.</source>
        <translation>Error writing the received file.</translation>
    </message>
    <message>
        <source>Erro lendo o arquivo &apos;%s&apos; para envio.</source>
        <translation>Error reading the file &apos;%s&apos; to send.</translation>
    </message>
    <message>
        <source>Erro upload arquivo &apos;%s&apos; pedaço %d (esperado %d).</source>
        <translation>Upload error, file &apos;%s&apos; piece %d (expected %d).</translation>
    </message>
    <message>
        <source>Erro upload arquivo &apos;%s&apos;: pediu pedaço %d.</source>
        <translation>Upload error, file &apos;%s&apos;: asked for piece %d.</translation>
    </message>
    <message>
        <source>Sessão de transferência não aberta: tamanho de pedaço desconhecido.</source>
        <translation>Transfer session not open: piece size unknown.</translation>
    </message>
    <message>
        <source>Já está em processo de descoberta</source>
        <translation>A discovery is already running</translation>
    </message>
    <message>
        <source>Não foi possível usar a porta UDP %d (%s): %s</source>
        <translation>Could not use UDP port %d (%s): %s</translation>
    </message>
    <message>
        <source>Porta %d em uso</source>
        <translation>Port %d in use</translation>
    </message>
    <message>
        <source>Número de série inválido: %s</source>
        <translation>Invalid serial number: %s</translation>
    </message>
    <message>
        <source>Formato não suportado ainda.</source>
        <translation>Format not supported yet.</translation>
    </message>
    <message>
        <source>Socket UDP inexistente</source>
        <translation>No UDP socket</translation>
    </message>
    <message>
        <source>Catraca</source>
        <translation>Turnstile</translation>
    </message>
    <message>
        <source>Ativação</source>
        <translation>Activation</translation>
    </message>
    <message>
        <source>Contraste display</source>
        <translation>Display contrast</translation>
    </message>
    <message>
        <source>Intens. backlight</source>
        <translation>Backlight intensity</translation>
    </message>
    <message>
        <source>Tempo heartbeat</source>
        <translation>Heartbeat time</translation>
    </message>
    <message>
        <source>Tempo resp. heartbeat</source>
        <translation>Heartbeat answer time</translation>
    </message>
    <message>
        <source>Tempo resp. notif.</source>
        <translation>Notification answer time</translation>
    </message>
    <message>
        <source>Inversão/Envio PINs/etc.</source>
        <translation>Inversion/PIN sending/etc.</translation>
    </message>
    <message>
        <source>Leitura de cartões</source>
        <translation>Card reading</translation>
    </message>
    <message>
        <source>Subida de sensores</source>
        <translation>Sensor rising edges</translation>
    </message>
    <message>
        <source>Descida de sensores</source>
        <translation>Sensor falling edges</translation>
    </message>
    <message>
        <source>Edição: opções</source>
        <translation>Input field: options</translation>
    </message>
    <message>
        <source>Edição: coordenadas</source>
        <translation>Input field: coordinates</translation>
    </message>
    <message>
        <source>Edição: tamanho</source>
        <translation>Input field: size</translation>
    </message>
    <message>
        <source>Tempo edição</source>
        <translation>Input time</translation>
    </message>
    <message>
        <source>Botoeira offline</source>
        <translation>Offline push button</translation>
    </message>
    <message>
        <source>Leitura de impressão digital</source>
        <translation>Fingerprint reading</translation>
    </message>
    <message>
        <source>0-Não catraca</source>
        <translation>0-Not a turnstile</translation>
    </message>
    <message>
        <source>1-(não usado)</source>
        <translation>1-(not used)</translation>
    </message>
    <message>
        <source>2-(não usado)</source>
        <translation>2-(not used)</translation>
    </message>
    <message>
        <source>3-Normal (modo catraca)</source>
        <translation>3-Normal (turnstile mode)</translation>
    </message>
    <message>
        <source>4-Um solenóide</source>
        <translation>4-One solenoid</translation>
    </message>
    <message>
        <source>5-Três sensores</source>
        <translation>5-Three sensors</translation>
    </message>
    <message>
        <source>6-Mandar pulso</source>
        <translation>6-Send pulse</translation>
    </message>
    <message>
        <source>7-Sensores invertidos</source>
        <translation>7-Inverted sensors</translation>
    </message>
    <message>
        <source>8-Cadeirante modelo Digicon</source>
        <translation>8-Wheelchair, Digicon model</translation>
    </message>
    <message>
        <source>9-Catraca borboleta</source>
        <translation>9-Butterfly turnstile</translation>
    </message>
    <message>
        <source>10-Catraca dGate</source>
        <translation>10-dGate turnstile</translation>
    </message>
    <message>
        <source>0-Primeiro ponto</source>
        <translation>0-First point</translation>
    </message>
    <message>
        <source>1-Segundo ponto</source>
        <translation>1-Second point</translation>
    </message>
    <message>
        <source>2-Terceiro ponto</source>
        <translation>2-Third point</translation>
    </message>
    <message>
        <source>Modo operação</source>
        <translation>Operating mode</translation>
    </message>
    <message>
        <source>Sentido 1 liberado</source>
        <translation>Direction 1 free</translation>
    </message>
    <message>
        <source>Sentido 2 liberado</source>
        <translation>Direction 2 free</translation>
    </message>
    <message>
        <source>Desarma direto</source>
        <translation>Forward release</translation>
    </message>
    <message>
        <source>Desarma reverso</source>
        <translation>Reverse release</translation>
    </message>
    <message>
        <source>Desarma</source>
        <translation>Release</translation>
    </message>
    <message>
        <source>Libera se cabo desconectado</source>
        <translation>Free if the cable is disconnected</translation>
    </message>
    <message>
        <source>Libera se offline</source>
        <translation>Free when offline</translation>
    </message>
    <message>
        <source>Pictograma DC-730(10)</source>
        <translation>Pictogram DC-730(10)</translation>
    </message>
    <message>
        <source>Emite bip se braço travado</source>
        <translation>Beep if the arm is locked</translation>
    </message>
    <message>
        <source>Acende pictograma se braço travado</source>
        <translation>Light the pictogram if the arm is locked</translation>
    </message>
    <message>
        <source>Ejeta cartão (urna) após tempo limite</source>
        <translation>Eject the card (collector) after the time limit</translation>
    </message>
    <message>
        <source>Pictograma 2 Setas(09,10) Auto X</source>
        <translation>Pictogram 2 arrows(09,10) auto X</translation>
    </message>
    <message>
        <source>Pictograma 2 Setas(10,12) + X(11)</source>
        <translation>Pictogram 2 arrows(10,12) + X(11)</translation>
    </message>
    <message>
        <source>Pictograma 2 Setas(10,12) + X(11) + Azul</source>
        <translation>Pictogram 2 arrows(10,12) + X(11) + blue</translation>
    </message>
    <message>
        <source>Ativação geral</source>
        <translation>General activation</translation>
    </message>
    <message>
        <source>Uso Interno</source>
        <translation>Internal use</translation>
    </message>
    <message>
        <source>Ativa teclado online</source>
        <translation>Keypad active online</translation>
    </message>
    <message>
        <source>Ativa teclado offline</source>
        <translation>Keypad active offline</translation>
    </message>
    <message>
        <source>Ativa iButton online</source>
        <translation>iButton active online</translation>
    </message>
    <message>
        <source>Ativa iButton offline</source>
        <translation>iButton active offline</translation>
    </message>
    <message>
        <source>Ativa cartão online</source>
        <translation>Card active online</translation>
    </message>
    <message>
        <source>Ativa cartão offline</source>
        <translation>Card active offline</translation>
    </message>
    <message>
        <source>Modo buzzer</source>
        <translation>Buzzer mode</translation>
    </message>
    <message>
        <source>Usa cartão &quot;engolidor&quot;</source>
        <translation>Uses the card collector</translation>
    </message>
    <message>
        <source>Aciona disp. 12 cabo desconectado</source>
        <translation>Drive device 12 if the cable is disconnected</translation>
    </message>
    <message>
        <source>Aciona disp. 12 se off-line</source>
        <translation>Drive device 12 when offline</translation>
    </message>
    <message>
        <source>Backlight sempre ligado</source>
        <translation>Backlight always on</translation>
    </message>
    <message>
        <source>LCD de 20 colunas</source>
        <translation>20-column LCD</translation>
    </message>
    <message>
        <source>Envia PIN quando online (ANT.)</source>
        <translation>Send PIN when online (OLD)</translation>
    </message>
    <message>
        <source>Envia PIN quando offline (ANT.)</source>
        <translation>Send PIN when offline (OLD)</translation>
    </message>
    <message>
        <source>Envia PIN quando timeout (ANT.)</source>
        <translation>Send PIN on time-out (OLD)</translation>
    </message>
    <message>
        <source>Envia PIN ao digitar offline (ANT.)</source>
        <translation>Send PIN as typed offline (OLD)</translation>
    </message>
    <message>
        <source>Envia PIN para iButton offline (ANT.)</source>
        <translation>Send PIN for iButton offline (OLD)</translation>
    </message>
    <message>
        <source>Inverter sensores catraca</source>
        <translation>Invert the turnstile sensors</translation>
    </message>
    <message>
        <source>Inverter sensor urna</source>
        <translation>Invert the collector sensor</translation>
    </message>
    <message>
        <source>Auto-reset display a cada 30 s</source>
        <translation>Auto-reset the display every 30 s</translation>
    </message>
    <message>
        <source>0-Nenhum</source>
        <translation>0-None</translation>
    </message>
    <message>
        <source>3-Cód.barra</source>
        <translation>3-Bar code</translation>
    </message>
    <message>
        <source>4-Cód.barra 2 (engolidor)</source>
        <translation>4-Bar code 2 (collector)</translation>
    </message>
    <message>
        <source>5-Multi-leitor</source>
        <translation>5-Multi-reader</translation>
    </message>
    <message>
        <source>7-Placa escrava</source>
        <translation>7-Slave board</translation>
    </message>
    <message>
        <source>Tipo cartão serial 1</source>
        <translation>Card type, serial 1</translation>
    </message>
    <message>
        <source>Tipo cartão serial 2</source>
        <translation>Card type, serial 2</translation>
    </message>
    <message>
        <source>Reservado 1</source>
        <translation>Reserved 1</translation>
    </message>
    <message>
        <source>Reservado 2</source>
        <translation>Reserved 2</translation>
    </message>
    <message>
        <source>Sensor 8 (catraca entrada)</source>
        <translation>Sensor 8 (turnstile entry)</translation>
    </message>
    <message>
        <source>Sensor 9 (catraca saída)</source>
        <translation>Sensor 9 (turnstile exit)</translation>
    </message>
    <message>
        <source>0-Auto-detecção</source>
        <translation>0-Auto-detect</translation>
    </message>
    <message>
        <source>Leitor 1</source>
        <translation>Reader 1</translation>
    </message>
    <message>
        <source>Leitor 2</source>
        <translation>Reader 2</translation>
    </message>
    <message>
        <source>Aborta quando cheio</source>
        <translation>Aborts when full</translation>
    </message>
    <message>
        <source>Campo ativo</source>
        <translation>Field active</translation>
    </message>
    <message>
        <source>Cancela aborta</source>
        <translation>Cancel aborts</translation>
    </message>
    <message>
        <source>Cancela limpa tudo</source>
        <translation>Cancel clears everything</translation>
    </message>
    <message>
        <source>Coluna</source>
        <translation>Column</translation>
    </message>
    <message>
        <source>Linha</source>
        <translation>Row</translation>
    </message>
    <message>
        <source>Desativa no fim</source>
        <translation>Deactivates at the end</translation>
    </message>
    <message>
        <source>Display detectado</source>
        <translation>Display detected</translation>
    </message>
    <message>
        <source>Display é gráfico</source>
        <translation>Display is graphic</translation>
    </message>
    <message>
        <source>Dispositivo(1-12)</source>
        <translation>Device(1-12)</translation>
    </message>
    <message>
        <source>Exige resposta transm.[NF]</source>
        <translation>Requires a transmission answer [NF]</translation>
    </message>
    <message>
        <source>Falha no display</source>
        <translation>Display failure</translation>
    </message>
    <message>
        <source>Invisível se vazio</source>
        <translation>Invisible when empty</translation>
    </message>
    <message>
        <source>Leitor 0 falhou</source>
        <translation>Reader 0 failed</translation>
    </message>
    <message>
        <source>Leitor 0 presente</source>
        <translation>Reader 0 present</translation>
    </message>
    <message>
        <source>Leitor 1 falhou</source>
        <translation>Reader 1 failed</translation>
    </message>
    <message>
        <source>Leitor 1 presente</source>
        <translation>Reader 1 present</translation>
    </message>
    <message>
        <source>Não aceita parcial</source>
        <translation>No partial input</translation>
    </message>
    <message>
        <source>Não exige enter</source>
        <translation>Enter not required</translation>
    </message>
    <message>
        <source>Não limpar</source>
        <translation>Do not clear</translation>
    </message>
    <message>
        <source>Notifica se abortar</source>
        <translation>Notify on abort</translation>
    </message>
    <message>
        <source>O valor %d não cabe em &quot;%s&quot; (de 0 a %d).</source>
        <translation>The value %d does not fit in &quot;%s&quot; (0 to %d).</translation>
    </message>
    <message>
        <source>Oculto (senha)</source>
        <translation>Hidden (password)</translation>
    </message>
    <message>
        <source>Placa dual captura</source>
        <translation>Dual capture board</translation>
    </message>
    <message>
        <source>Tam.memória (x 128 kb)</source>
        <translation>Memory size (x 128 kb)</translation>
    </message>
    <message>
        <source>Tamanho do campo</source>
        <translation>Field size</translation>
    </message>
    <message>
        <source>Tempo (x 1/10 s)</source>
        <translation>Time (x 1/10 s)</translation>
    </message>
    <message>
        <source>Tipo de leitor 0</source>
        <translation>Reader type 0</translation>
    </message>
    <message>
        <source>Tipo de leitor 1</source>
        <translation>Reader type 1</translation>
    </message>
    <message>
        <source>Transmite automaticamente</source>
        <translation>Transmits automatically</translation>
    </message>
    <message>
        <source>Versão PLD</source>
        <translation>PLD version</translation>
    </message>
    <message>
        <source>Volta default</source>
        <translation>Back to default</translation>
    </message>
    <message>
        <source>0-ausente</source>
        <translation>0-absent</translation>
    </message>
    <message>
        <source>Escape inválido: \</source>
        <translation>Invalid escape: \</translation>
    </message>
    <message>
        <source>Escape inválido: \%s</source>
        <translation>Invalid escape: \%s</translation>
    </message>
    <message>
        <source>&quot;%s&quot; não é um número inteiro válido.</source>
        <translation>&quot;%s&quot; is not a valid integer.</translation>
    </message>
    <message>
        <source>&quot;%s&quot; não é uma data e hora válida.</source>
        <translation>&quot;%s&quot; is not a valid date and time.</translation>
    </message>
    <message>
        <source>&quot;%s&quot; não é um valor hexadecimal válido.</source>
        <translation>&quot;%s&quot; is not a valid hexadecimal value.</translation>
    </message>
    <message>
        <source>Erro ao tentar alterar chave: NÃO foi trocada: %s</source>
        <translation>Could not change the key: it was NOT changed: %s</translation>
    </message>
    <message>
        <source>Conflito de IP: %s</source>
        <translation>IP conflict: %s</translation>
    </message>
    <message>
        <source>Já existe um computador ou equipamento com esse IP na rede.</source>
        <translation>A computer or device on the network already has this IP.</translation>
    </message>
    <message>
        <source>(Equipamento: %s)</source>
        <translation>(Device: %s)</translation>
    </message>
    <message>
        <source>(Equipamento com MAC %s)</source>
        <translation>(Device with MAC %s)</translation>
    </message>
    <message>
        <source>(Host: %s)</source>
        <translation>(Host: %s)</translation>
    </message>
</context>
</TS>
